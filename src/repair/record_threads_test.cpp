// The record copy on worker threads leaves what the copy through the engine alone leaves:
// the same rebuilt table, rows, run log and alerts in the same order, whatever the alerts
// are answered, for tables of every field type with empty and odd values, memos, values
// their kept field refuses or cannot hold, and reads or writes that fail on the way. The
// blocks are made small, so that a small table is merged in many, by several workers at once.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/program_exit.h"
#include "platform/progress.h"
#include "repair/scan.h"
#include "testing/case_names.h"
#include "testing/failing_write.h"
#include "testing/faulty_file_system.h"
#include "testing/file_tree.h"
#include "testing/forwarding_file.h"
#include "testing/repair_fixture.h"
#include "testing/scripted_errors.h"

namespace campofix::repair {
namespace {

using Answer = test_support::ScriptedErrors::Answer;
using platform::MemoryFileSystem;
using test_support::DbfBuilder;

// Every field type twice or three times under one name, their copies of other definitions:
// texts cut, numbers rounded or too wide, text where a number is kept, memos into texts and
// texts into memos, odd dates and logicals, deleted records.
test_support::DbfImage every_kind(int records) {
  DbfBuilder b;
  b.field("CODIGO", 'N', 5).field("NOME", 'C', 12).field("nome", 'C', 12).field(" NOME", 'C', 6);
  b.field("VALOR", 'N', 9, 2).field("valor", 'N', 12, 4).field(std::string("VALOR\0x", 7), 'C', 8);
  b.field("QTD", 'N', 3).field("qtd", 'N', 9).field("DATA", 'D', 8).field("data", 'D', 8);
  b.field("ATIVO", 'L', 1).field("ativo", 'L', 1).field("OBS", 'M', 10).field("obs", 'M', 10);
  b.field("NOTA", 'C', 10).field("nota", 'M', 10).field("TEXTO", 'M', 10).field("texto", 'C', 10);
  b.field("FIM", 'C', 4);
  const std::vector<std::string> dates{"", "20240131", "00000000", "2024ABCD"};
  const std::vector<std::string> logicals{"", "T", "x", "?", "y", "F"};
  for (int i = 0; i < records; ++i) {
    const std::string n = std::to_string(i);
    const auto every = [i](int k, int at = 0) { return i % k == at; };
    b.record({n,
              every(3) ? "" : "NOME " + n,
              every(4, 1) ? "OUTRO " + n : "",
              every(5, 2) ? "CURTO" + n : "",
              every(2) ? "" : n + ".25",
              every(7, 3) ? n + ".12345" : "",
              every(37, 5) ? "abc" + n : (every(11) ? "1,50" : ""),
              every(3, 1) ? "" : "7",
              every(23, 9) ? std::to_string(100000 + i) : "",
              dates[static_cast<std::size_t>(i) % dates.size()],
              dates[static_cast<std::size_t>(i / 3) % dates.size()],
              logicals[static_cast<std::size_t>(i) % logicals.size()],
              logicals[static_cast<std::size_t>(i / 2) % logicals.size()],
              every(3) ? "" : "memo " + n,
              every(2) ? "outro memo " + n : "",
              every(5) ? "" : "nota " + n,
              every(4) ? "uma nota longa " + n : "",
              every(6, 1) ? "texto " + n : "",
              every(9, 2) ? "curto " + n : "",
              "F" + n},
             every(17));
  }
  return b.build();
}

// Reads of the table (and its memo file) through the engine's open fail once the rebuilt
// table is made, wherever they reach byte `from` or past it: the same reads fail whichever
// loop makes them, and the backup copies (read by another open) are whole.
class FailingReads final : public platform::FaultyFileSystem {
 public:
  FailingReads(platform::FileSystem& inner, std::string name, std::uint64_t from)
      : FaultyFileSystem(inner), name_(std::move(name)), from_(from) {}

  platform::Result<std::unique_ptr<platform::File>> open(const std::string& path,
                                                         platform::OpenMode mode) override {
    auto file = FaultyFileSystem::open(path, mode);
    if (file && path.ends_with(kRebuildTable)) {
      const std::lock_guard held(lock_);
      rebuilding_ = true;
    }
    if (!file || !path.ends_with(name_) || mode != platform::OpenMode::read_write_locked) {
      return file;
    }
    return std::unique_ptr<platform::File>(std::make_unique<File>(std::move(*file), *this));
  }

 private:
  class File final : public test_support::ForwardingFile {
   public:
    File(std::unique_ptr<platform::File> inner, FailingReads& owner)
        : ForwardingFile(std::move(inner)), owner_(owner) {}
    platform::Result<std::size_t> read_at(std::uint64_t offset, void* buffer,
                                          std::size_t count) override {
      {
        const std::lock_guard held(owner_.lock_);
        if (owner_.rebuilding_ && offset + count > owner_.from_) {
          return platform::Status(platform::Errc::io, 5);
        }
      }
      return inner().read_at(offset, buffer, count);
    }

   private:
    FailingReads& owner_;
  };

  std::string name_;
  std::uint64_t from_;
  std::mutex lock_;
  bool rebuilding_ = false;
};

// A row with every column the sink is given.
struct Row {
  std::string table;
  std::uint64_t record;
  std::string field;
  std::string kept;
  std::string dropped;
  int position;
  DivergenceReason reason;
  bool operator==(const Row&) const = default;
};

class Rows final : public DivergenceSink {
 public:
  void begin_table() override { table_start_ = rows.size(); }
  void add(const Divergence& d) override {
    rows.push_back({std::string(d.table), d.record, std::string(d.field), std::string(d.kept),
                    std::string(d.dropped), d.position, d.reason});
  }
  void abandon_table() override {
    rows.resize(table_start_);
    ++abandoned;
  }
  std::vector<Row> rows;
  int abandoned = 0;

 private:
  std::size_t table_start_ = 0;
};

struct Alert {
  int code;
  std::string target;
  bool operator==(const Alert&) const = default;
};

// What a person and the disk were left with.
struct Outcome {
  bool quit = false;
  std::map<std::string, std::string> files;
  std::string log;
  std::vector<Row> rows;
  int abandoned = 0;
  std::vector<Alert> alerts;
};

enum class Disk { plain, table_reads_fail, memo_reads_fail, rebuild_write_fails };

struct Case {
  std::string name;
  int records;
  Disk disk = Disk::plain;
  std::vector<Answer> answers;  // at the alerts, in turn; Default after them
  std::vector<int> codes;       // the alerts the case was made for, in turn
};

std::size_t record_length(const std::string& dbf) {
  return static_cast<unsigned char>(dbf[10]) | static_cast<unsigned char>(dbf[11]) << 8;
}

// With `jobs` and blocks of `block_records` records.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

Outcome convert(const Case& c, int jobs, std::size_t block_records,
                platform::Progress* progress = nullptr) {
  MemoryFileSystem disk;
  const test_support::DbfImage image = every_kind(c.records);
  put_table(disk, "CLIENTES.DBF", image, "CLIENTES.DBT");
  const std::size_t header =
      static_cast<unsigned char>(image.dbf[8]) | static_cast<unsigned char>(image.dbf[9]) << 8;
  const std::size_t length = record_length(image.dbf);
  // In the second of the engine's reads of 128 KiB.
  FailingReads table_reads(disk, "CLIENTES.DBF", header + (131072 / length + 100) * length);
  FailingReads memo_reads(disk, "CLIENTES.DBT", platform::kMemoBlock);
  test_support::FailingWrite rebuild_write(disk, std::string(kRebuildTable), 2);
  platform::FileSystem* fs = &disk;
  if (c.disk == Disk::table_reads_fail) fs = &table_reads;
  if (c.disk == Disk::memo_reads_fail) fs = &memo_reads;
  if (c.disk == Disk::rebuild_write_fails) fs = &rebuild_write;
  test_support::ScriptedErrors errors;
  for (const Answer answer : c.answers) errors.answer(answer);
  Outcome out;
  {
    test_support::TestContext t({.fs = fs, .errors = &errors});
    t.ctx.jobs = jobs;
    t.ctx.record_block_bytes = block_records * length;
    t.ctx.progress = progress;
    enter_company(t);
    Rows rows;
    try {
      CHECASTRU(t.ctx, kVdir, &rows);
    } catch (const platform::ProgramExit&) {
      out.quit = true;
    }
    out.log = t.log.bytes();
    out.rows = rows.rows;
    out.abandoned = rows.abandoned;
  }
  out.files = test_support::file_tree(disk, test_support::Directories::listed);
  for (const platform::EngineError& e : errors.seen()) out.alerts.push_back({e.sub_code, e.target});
  return out;
}

class RecordThreadsTest : public testing::TestWithParam<Case> {};

TEST_P(RecordThreadsTest, WorkersLeaveWhatTheEngineAloneLeaves) {
  const Case& c = GetParam();
  const Outcome alone = convert(c, 1, 0);
  std::vector<int> codes;
  for (const Alert& alert : alone.alerts) codes.push_back(alert.code);
  EXPECT_EQ(codes, c.codes) << "the case meets the alerts it was made for";
  // One record a block, a few, and blocks as large as the engine's read of the source.
  for (const std::size_t block_records : {1u, 3u, 5000u}) {
    for (const int jobs : {2, 3, 5}) {
      const Outcome workers = convert(c, jobs, block_records);
      const std::string run = "jobs " + std::to_string(jobs) + ", blocks of " +
                              std::to_string(block_records) + " records";
      EXPECT_EQ(workers.quit, alone.quit) << run;
      EXPECT_EQ(workers.alerts, alone.alerts) << run;
      EXPECT_EQ(workers.log, alone.log) << run;
      EXPECT_EQ(workers.rows, alone.rows) << run;
      EXPECT_EQ(workers.abandoned, alone.abandoned) << run;
      EXPECT_EQ(workers.files, alone.files) << run;
    }
  }
}

// What the rebuild's step told, from whichever thread.
class RebuildTold final : public platform::Progress {
 public:
  void begin_table(std::string_view) override {}
  void end_table() override {}
  int begin_step(platform::Step step) override {
    const std::lock_guard held(lock_);
    steps_.push_back(step);
    return static_cast<int>(steps_.size()) - 1;
  }
  void advance(int step, std::uint64_t done, std::uint64_t total) override {
    const std::lock_guard held(lock_);
    if (steps_[static_cast<std::size_t>(step)] == platform::Step::rebuild) {
      told_.push_back({done, total});
    }
  }
  void end_step(int) override {}
  void waiting() override {}
  std::vector<std::pair<std::uint64_t, std::uint64_t>> told() {
    const std::lock_guard held(lock_);
    return told_;
  }

 private:
  std::mutex lock_;
  std::vector<platform::Step> steps_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> told_;
};

// The rebuild's records reach the progress line as they are copied, through the engine or
// merged on workers and written: in order, of the table's records, up to its last thousands.
TEST(RecordThreadsProgressTest, TheRecordsCopiedAreToldInOrderWithAnyJobs) {
  const Case c{"told", 3000, Disk::plain, {}, {}};
  for (const int jobs : {1, 3}) {
    RebuildTold progress;
    (void)convert(c, jobs, 5, &progress);
    const auto told = progress.told();
    ASSERT_FALSE(told.empty()) << jobs;
    for (std::size_t i = 0; i < told.size(); ++i) {
      EXPECT_EQ(told[i].second, 3000u) << jobs;
      if (i > 0) {
        EXPECT_GT(told[i].first, told[i - 1].first) << jobs;
      }
    }
    EXPECT_GE(told.back().first, 2048u) << jobs;
    EXPECT_LE(told.back().first, 3000u) << jobs;
  }
}

constexpr int kType = platform::kDataType;
constexpr int kWidth = platform::kDataWidth;
constexpr int kRead = platform::kReadError;
constexpr int kWrite = platform::kWriteError;

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordThreadsTest,
    testing::Values(
        Case{"every_alert_default", 300, Disk::plain, {}, {kType, kWidth}},
        Case{"quit_at_the_first_alert", 300, Disk::plain, {Answer::quit}, {kType}},
        Case{"quit_at_the_second_alert",
             300,
             Disk::plain,
             {Answer::use_default, Answer::quit},
             {kType, kWidth}},
        // Of more than one read of the engine's (128 KiB): the read that fails is not the first;
        // the original's close after the rebuild given up meets it once more.
        Case{"a_table_read_retried_then_given_up",
             1200,
             Disk::table_reads_fail,
             {Answer::use_default, Answer::use_default, Answer::retry},
             {kType, kWidth, kRead, kRead, kWrite}},
        // The value that could not be read is then of no type the field takes.
        Case{"a_memo_read_given_up", 300, Disk::memo_reads_fail, {}, {kRead, kType}},
        Case{"a_write_retried",
             1200,
             Disk::rebuild_write_fails,
             {Answer::use_default, Answer::use_default, Answer::retry},
             {kType, kWidth, kWrite}},
        Case{"a_write_given_up", 1200, Disk::rebuild_write_fails, {}, {kType, kWidth, kWrite}}),
    [](const auto& c) { return test_support::case_name(c.index, c.param.name); });

}  // namespace
}  // namespace campofix::repair
