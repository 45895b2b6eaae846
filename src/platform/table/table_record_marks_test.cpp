#include <gtest/gtest.h>

#include "platform/errors/engine_error.h"
#include "platform/table/table_engine.h"
#include "testing/dbf_builder.h"
#include "testing/memory_engine_fixture.h"
#include "testing/scripted_errors.h"

namespace campofix::platform {
namespace {

using test_support::DbfBuilder;
using test_support::record_bytes;

class TableRecordMarksTest : public test_support::MemoryEngineFixture {};

TEST_F(TableRecordMarksTest, DeletionMarksAreReadAndWritten) {
  fs_.add_file("T.DBF", DbfBuilder()
                            .field("A", 'C', 2)
                            .record({"a"}, true)
                            .record({"b"})
                            .record({"c"}, true)
                            .build()
                            .dbf);
  ASSERT_TRUE(engine_.open("T", false));
  std::vector<bool> marks;
  for (engine_.go_top(); !engine_.eof(); engine_.skip()) marks.push_back(engine_.deleted());
  EXPECT_EQ(marks, (std::vector<bool>{true, false, true}));
  EXPECT_FALSE(engine_.deleted());  // at end of file

  engine_.go_top();
  engine_.set_deleted(false);
  engine_.append();
  EXPECT_FALSE(engine_.deleted());
  engine_.set_deleted(true);
  ASSERT_TRUE(engine_.flush());
  const std::string dbf = file("T.DBF");
  EXPECT_EQ(record_bytes(dbf, 0), " a ");
  EXPECT_EQ(record_bytes(dbf, 3), "*  ");
  EXPECT_TRUE(errors_.seen().empty());
}

class SharedMemoTest : public TableRecordMarksTest {
 protected:
  // A table with a memo file, and an empty table of two memo fields without one of its own.
  void SetUp() override {
    const auto image = DbfBuilder()
                           .field("OBS", 'M', 10)
                           .field("NOTA", 'M', 10)
                           .record({std::string(600, 'x'), "segundo"})
                           .record({"", ""})
                           .build();
    std::string dbf = image.dbf;
    // A reference past the end of the memo file and one with leading zeros: kept as stored.
    const std::size_t second = dbf.size() - 1 - 20;
    dbf.replace(second, 20, "  999999990000000002");
    fs_.add_file("T.DBF", dbf);
    fs_.add_file("T.DBT", image.dbt);
    memo_ = image.dbt;
    ASSERT_TRUE(engine_.open("T", true, "ORIGEM"));
    ASSERT_TRUE(
        engine_.create_open("R", {{"OBS", "M", 10, 0}, {"NOTA", "M", 10, 0}}, "NOVA", "ORIGEM"));
    EXPECT_EQ(fs_.kind("R.dbt"), FileKind::none);
  }
  std::string memo_;
};

TEST_F(SharedMemoTest, ReferencesAreCopiedAsStoredAndTheMemoFileIsLeftAlone) {
  (void)engine_.select("ORIGEM");
  const int origin = engine_.current_slot();
  for (engine_.go_top(); !engine_.eof(); engine_.skip()) {
    (void)engine_.select("NOVA");
    engine_.append();
    engine_.copy_memo_reference(1, origin, 2);  // crossed over: NOTA into OBS
    engine_.copy_memo_reference(2, origin, 1);
    (void)engine_.select("ORIGEM");
  }
  (void)engine_.select("NOVA");
  engine_.go_top();
  EXPECT_EQ(engine_.read(1), Value::text("segundo"));
  EXPECT_EQ(engine_.read(2), Value::text(std::string(600, 'x')));
  ASSERT_TRUE(engine_.flush());
  engine_.close_all();

  const std::string source = file("T.DBF");
  const std::string rebuilt = file("R.dbf");
  std::string expected = " ";
  expected += record_bytes(source, 0).substr(11, 10);
  expected += record_bytes(source, 0).substr(1, 10);
  EXPECT_EQ(record_bytes(rebuilt, 0), expected);
  EXPECT_EQ(record_bytes(rebuilt, 1), " 0000000002  99999999");
  EXPECT_EQ(file("T.DBT"), memo_);
  EXPECT_EQ(fs_.kind("R.dbt"), FileKind::none);
  EXPECT_TRUE(errors_.seen().empty());
}

TEST_F(SharedMemoTest, NoMemoIsWrittenThroughASharedMemoFile) {
  engine_.append();
  errors_.answer(test_support::ScriptedErrors::Answer::use_default);
  engine_.write(1, Value::text("novo"));
  ASSERT_TRUE(engine_.flush());
  engine_.close_all();
  EXPECT_EQ(file("T.DBT"), memo_);
  EXPECT_EQ(record_bytes(file("R.dbf"), 0), std::string(21, ' '));
  EXPECT_EQ(codes().size(), 1u);
}

TEST_F(SharedMemoTest, ReferencesGoOnlyBetweenTablesSharingAMemoFile) {
  fs_.add_file("U.DBF", DbfBuilder().field("OBS", 'M', 10).record({"outro"}).build().dbf);
  fs_.add_file("U.DBT", DbfBuilder().field("OBS", 'M', 10).record({"outro"}).build().dbt);
  ASSERT_TRUE(engine_.open("U", true, "OUTRA"));
  const int other = engine_.current_slot();
  (void)engine_.select("NOVA");
  engine_.append();
  engine_.copy_memo_reference(1, other, 1);  // another memo file
  engine_.copy_memo_reference(1, 99, 1);     // no table there
  engine_.copy_memo_reference(3, other, 1);  // no such field
  EXPECT_EQ(codes(), (std::vector<int>{kArgumentError, kArgumentError, kArgumentError}));
  EXPECT_EQ(engine_.read_raw(1), std::string(10, ' '));
}

TEST_F(TableRecordMarksTest, SharingNeedsAnOpenTableWithAMemoFile) {
  fs_.add_file("T.DBF", DbfBuilder().field("A", 'C', 2).build().dbf);
  ASSERT_TRUE(engine_.open("T", true, "ORIGEM"));
  EXPECT_FALSE(engine_.create_open("R", {{"OBS", "M", 10, 0}}, "NOVA", "ORIGEM"));
  EXPECT_FALSE(engine_.create_open("R", {{"OBS", "M", 10, 0}}, "NOVA", "NENHUMA"));
  EXPECT_EQ(codes().size(), 2u);
  EXPECT_EQ(fs_.kind("R.dbf"), FileKind::none);  // nothing made for a table it could not open
}

// A run of fields goes across as its bytes, at the offsets of each table; a run that spans
// other lengths, or lies past a table's fields, is refused and copies nothing; past the
// source's last record nothing is copied.
TEST_F(TableRecordMarksTest, ARunOfFieldsIsCopiedAsItsBytes) {
  fs_.add_file("T.DBF", DbfBuilder()
                            .field("X", 'C', 3)
                            .field("A", 'C', 2)
                            .field("B", 'N', 4)
                            .field("C", 'C', 1)
                            .record({"xyz", "ab", "12", "c"})
                            .build()
                            .dbf);
  ASSERT_TRUE(engine_.open("T", true, "ORIGEM"));
  const int origin = engine_.current_slot();
  ASSERT_TRUE(engine_.create_open(
      "R", {{"A", "C", 2, 0}, {"B", "N", 4, 0}, {"Y", "C", 3, 0}, {"C", "C", 1, 0}}, "NOVA"));
  engine_.append();
  engine_.copy_fields(1, origin, 2, 2);  // A and B, one run
  engine_.copy_fields(4, origin, 4, 1);  // C
  EXPECT_TRUE(errors_.seen().empty());
  engine_.copy_fields(2, origin, 1, 2);  // B and Y (7 bytes) from X and A (5): refused
  engine_.copy_fields(4, origin, 4, 2);  // past the last field of both
  engine_.copy_fields(1, 99, 1, 1);      // no table there
  EXPECT_EQ(codes(), (std::vector<int>{kArgumentError, kArgumentError, kArgumentError}));
  (void)engine_.select("ORIGEM");
  engine_.skip();  // at its end of file: nothing to copy
  (void)engine_.select("NOVA");
  engine_.append();
  engine_.copy_fields(1, origin, 2, 2);
  ASSERT_TRUE(engine_.flush());
  engine_.close_all();
  const std::string rebuilt = file("R.dbf");
  EXPECT_EQ(record_bytes(rebuilt, 0), " ab  12   c");
  EXPECT_EQ(record_bytes(rebuilt, 1), std::string(11, ' '));
  EXPECT_EQ(codes().size(), 3u);
}

struct FitCase {
  const char* what;
  int count_change;   // added to the header's count
  int header_change;  // added to the header length
  std::string tail;   // replaces the table's last byte (its 0x1A)
  bool fits;
};

class SizeFitTest : public TableRecordMarksTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(SizeFitTest, CountLengthsAndSizeFitTogether) {
  const FitCase& c = GetParam();
  std::string dbf =
      DbfBuilder().field("A", 'C', 4).record({"a"}).record({"b"}).record({"c"}).build().dbf;
  dbf[4] = static_cast<char>(dbf[4] + c.count_change);
  dbf[8] = static_cast<char>(dbf[8] + c.header_change);
  dbf.pop_back();
  dbf += c.tail;
  fs_.add_file("T.DBF", dbf);
  ASSERT_TRUE(engine_.open("T", false));
  const SizeFit fit = engine_.size_fit();
  EXPECT_EQ(fit.fits(), c.fits);
  EXPECT_EQ(fit.count, static_cast<std::uint64_t>(3 + c.count_change));
  EXPECT_EQ(fit.size, dbf.size());
  EXPECT_EQ(fit.expected, 33u + 32 + static_cast<std::uint64_t>(c.header_change) +
                              5u * static_cast<std::uint64_t>(3 + c.count_change) + 1);
}

INSTANTIATE_TEST_SUITE_P(Tables, SizeFitTest,
                         ::testing::Values(FitCase{"WithEndMark", 0, 0, "\x1A", true},
                                           FitCase{"WithoutEndMark", 0, 0, "", true},
                                           FitCase{"CountAboveRecords", 1, 0, "\x1A", false},
                                           FitCase{"CountBelowRecords", -1, 0, "\x1A", false},
                                           FitCase{"PartialLastRecord", 0, 0, " xy", false},
                                           FitCase{"HeaderOneRecordTooLong", 0, 5, "\x1A", false},
                                           FitCase{"BytesAfterEndMark", 0, 0, "\x1A\x1A", false},
                                           // the records one byte late: the size fits a file
                                           // without its end byte
                                           FitCase{"HeaderOneByteTooLong", 0, 1, "\x1A", false},
                                           FitCase{"HeaderOneByteShort", 0, -1, "", false}),
                         [](const auto& c) { return std::string(c.param.what); });

}  // namespace
}  // namespace campofix::platform
