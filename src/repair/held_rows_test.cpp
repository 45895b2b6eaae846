// The rows of a rebuild beside its backup copies reach the sink in the order they came, and
// only once the copies are whole; when a copy failed, none reaches it.
#include "repair/held_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace campofix::repair {
namespace {

// What reached the sink, one word per call.
class Recording final : public DivergenceSink {
 public:
  void begin_table() override { calls.push_back("begin"); }
  void add(const Divergence& d) override {
    calls.push_back(std::string(d.table) + ":" + std::to_string(d.record) + ":" +
                    std::string(d.field) + ":" + std::string(d.kept) + ":" +
                    std::string(d.dropped));
  }
  void abandon_table() override { calls.push_back("abandon"); }
  void keep_table() override { calls.push_back("keep"); }
  std::vector<std::string> calls;
};

Divergence row(std::uint64_t record, const std::string& dropped) {
  static const std::string kTable = "CLIENTES.DBF";
  Divergence d;
  d.table = kTable;
  d.record = record;
  d.field = "NOME";
  d.kept = "kept";
  d.dropped = dropped;
  return d;
}

// Rows held for copies that come out whole, counting how often it is asked.
class HeldRowsTest : public testing::Test {
 protected:
  Recording sink;
  int asked = 0;
  HeldRows held{sink, [this] {
                  ++asked;
                  return true;
                }};
};

TEST_F(HeldRowsTest, RowsWaitForTheCopiesAndThenComeInOrder) {
  held.begin_table();
  std::string dropped = "a long value";  // the row's texts are the caller's only during add
  held.add(row(1, dropped));
  dropped = "other";
  held.add(row(2, dropped));
  EXPECT_TRUE(sink.calls.empty());
  EXPECT_EQ(asked, 0);
  held.keep_table();
  EXPECT_EQ(asked, 1);
  held.add(row(3, "after"));
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"begin", "CLIENTES.DBF:1:NOME:kept:a long value",
                                                  "CLIENTES.DBF:2:NOME:kept:other", "keep",
                                                  "CLIENTES.DBF:3:NOME:kept:after"}));
}

TEST_F(HeldRowsTest, ATableAbandonedWhileHeldIsAbandonedInTurn) {
  held.begin_table();
  held.add(row(1, "x"));
  held.abandon_table();
  held.settle();
  EXPECT_EQ(sink.calls,
            (std::vector<std::string>{"begin", "CLIENTES.DBF:1:NOME:kept:x", "abandon"}));
}

TEST(HeldRowsFailedTest, NothingReachesTheSinkWhenACopyFailed) {
  Recording sink;
  HeldRows failed(sink, [] { return false; });
  failed.begin_table();
  failed.add(row(1, "x"));
  failed.settle();
  failed.add(row(2, "y"));
  failed.keep_table();
  failed.abandon_table();
  EXPECT_TRUE(sink.calls.empty());
}

TEST_F(HeldRowsTest, RowsPastWhatMayBeHeldWaitForTheCopies) {
  held.begin_table();
  const std::string big(64 * 1024, 'v');
  std::uint64_t record = 0;
  while (asked == 0) {
    held.add(row(++record, big));
    ASSERT_LT(record, 1000u);
  }
  EXPECT_GE(record * big.size(), HeldRows::kHeldBytes - big.size());
  EXPECT_EQ(sink.calls.size(), record + 1);  // begin and every row so far
  held.add(row(++record, "then straight on"));
  EXPECT_EQ(sink.calls.back(),
            "CLIENTES.DBF:" + std::to_string(record) + ":NOME:kept:then straight on");
}

}  // namespace
}  // namespace campofix::repair
