// The restore's dry run against the restore itself, in process, over a table of several
// blocks: the dry run keeps in memory only what differs from the table in place, and must
// still decide, compare and count as the restore does, writing nothing.
#include "driver/restore_run.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "platform/program_exit.h"
#include "testing/dbf_builder.h"
#include "testing/file_tree.h"
#include "testing/memory_file_system.h"
#include "testing/shown_paths.h"
#include "testing/test_context.h"

namespace campofix::driver {
namespace {

constexpr int kRecords = 5000;  // about 3 blocks of the dry run's memory file

// Two fields share the name VALOR, the damage that --repair rebuilds, and without a rebuilt table
// there would be nothing to restore. The values vary by record, with every third second VALOR
// blank: record 4 holds "NOME 4", "4.25" and "4.50".
std::string repeated_names() {
  test_support::DbfBuilder table;
  table.field("NOME", 'C', 20).field("VALOR", 'N', 8, 2).field("VALOR", 'N', 8, 2);
  for (int i = 0; i < kRecords; ++i) {
    table.record({"NOME " + std::to_string(i), std::to_string(i % 97) + ".25",
                  i % 3 == 0 ? "" : std::to_string(i % 11) + ".50"},
                 i % 50 == 0);
  }
  return table.build().dbf;
}

// Reads a little-endian number from its last byte down: 0x88 0x13 gives 0x13, then 0x1388, which
// is 5000. The cast to unsigned char keeps bytes from 0x80 up from being sign-extended.
std::uint32_t field_of(const std::string& dbf, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i-- > 0;)
    value = (value << 8) | static_cast<unsigned char>(dbf[at + i]);
  return value;
}

// A DBF header holds its record count in bytes 4 to 7, low byte first: 2000 is written as D0 07 00
// 00.
void set_count(std::string& dbf, std::uint32_t count) {
  for (std::size_t i = 0; i < 4; ++i) dbf[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
}

// Directories are listed along with files, so one created by a dry run would show up as a
// difference too.
std::map<std::string, std::string> tree(platform::FileSystem& fs) {
  return test_support::file_tree(fs, test_support::Directories::listed);
}

// What the application might have done to the rebuilt table since the repair.
struct Change {
  // Also serves as the name of the test case, so it has to be unique and made of letters, digits
  // or underscores.
  const char* what;
  std::function<void(std::string&)> apply;
  const char* verdict;
  bool force = false;
};

class RestoreDryRunTest : public ::testing::TestWithParam<Change> {
 protected:
  int run(std::vector<const char*> words, std::string& out) {
    words.insert(words.begin(), "campofix");
    std::ostringstream text, err;
    const int status = run_command(parse_options(static_cast<int>(words.size()), words.data()),
                                   disk_, clock_, text, err, {});
    out = text.str();
    return status;
  }
  void expect_dry_run_agrees(const std::string& original, const Change& c);

  // Shared by the calls within one test, so the restore finds the backup that the repair left
  // behind.
  platform::MemoryFileSystem disk_;
  platform::VirtualClock clock_;
};

// Repairs `original`, changes the table the repair left as `c` says, and holds the dry run of
// the restore to the restore.
void RestoreDryRunTest::expect_dry_run_agrees(const std::string& original, const Change& c) {
  disk_.add_file("firma1/TAB.DBF", original);
  std::string out;
  ASSERT_EQ(run({"--repair", "--first", "1", "--last", "1", "--yes"}, out),
            platform::exit_status::kRepaired)
      << out;
  std::string table = disk_.contents("firma1/TAB.DBF").value();
  c.apply(table);
  disk_.add_file("firma1/TAB.DBF", table);

  std::vector<const char*> words = {"--restore", "--first", "1", "--last", "1", "--json"};
  if (c.force) words.push_back("--force");
  std::vector<const char*> dry = words;
  dry.push_back("--dry-run");
  const std::map<std::string, std::string> before = tree(disk_);
  const int dry_status = run(dry, out);
  EXPECT_EQ(tree(disk_), before) << c.what;
  const nlohmann::json would = nlohmann::json::parse(out)["companies"][0]["copies"][0];
  const int status = run(words, out);
  const nlohmann::json did = nlohmann::json::parse(out)["companies"][0]["copies"][0];
  EXPECT_EQ(dry_status, status) << c.what;
  for (const char* key : {"verdict", "kept_as", "changes", "control_totals"}) {
    EXPECT_EQ(would[key], did[key]) << c.what << ": " << key;
  }
  EXPECT_EQ(did["verdict"], c.verdict) << c.what;
  EXPECT_TRUE(did["changes"].is_object()) << c.what;
}

TEST_P(RestoreDryRunTest, DecidesAsTheRestoreDoesAndWritesNothing) {
  expect_dry_run_agrees(repeated_names(), GetParam());
}

// A header the repair mended is a patch of the copy's bytes: the dry run makes that patch in
// memory as the restore makes it on the disk.
TEST_P(RestoreDryRunTest, DecidesAsTheRestoreDoesForAMendedHeader) {
  std::string table = repeated_names();
  // Without repeated names, and one record more in the count than in the file.
  table[32 + 2 * 32] = 'T';
  set_count(table, kRecords + 1);
  expect_dry_run_agrees(table, GetParam());
}

// The record `n` (0-based) of a table's bytes starts here.
std::size_t record_at(const std::string& dbf, std::size_t n) {
  return field_of(dbf, 8, 2) + n * field_of(dbf, 10, 2);
}

// The first two cases must still pass as the repair's own table, though the second alters a byte
// of the header's date. In the value cases, + 1 steps over the deletion flag, so the 'X' replaces
// the first character of NOME in record 4000, far from the start of the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreDryRunTest,
    ::testing::Values(
        Change{"StillTheRepairs", [](std::string&) {}, "restore"},
        Change{"OnlyTheDateOfTheLastUpdate", [](std::string& dbf) { dbf[1] = 99; }, "restore"},
        Change{"AValueChangedDeepInside",
               [](std::string& dbf) { dbf[record_at(dbf, 4000) + 1] = 'X'; }, "refuse_changed"},
        Change{"ARecordAppended",
               [](std::string& dbf) {
                 // A copy of record 10 goes in after the last record, ahead of the end mark, and
                 // the count rises to 5001 so that header and data still agree.
                 const std::size_t length = field_of(dbf, 10, 2);
                 dbf.insert(record_at(dbf, kRecords), dbf.substr(record_at(dbf, 10), length));
                 set_count(dbf, kRecords + 1);
               },
               "refuse_changed"},
        Change{"RecordsGone",
               [](std::string& dbf) {
                 // The cut also removes the end mark, so 0x1A is put back and the count lowered;
                 // the table is then a well-formed one of 2000 records and not a truncated file.
                 dbf.resize(record_at(dbf, 2000));
                 dbf += '\x1A';
                 set_count(dbf, 2000);
               },
               "refuse_changed"},
        Change{"AValueChangedPutBackWithForce",
               [](std::string& dbf) { dbf[record_at(dbf, 4000) + 1] = 'X'; }, "restore_changed",
               true}),
    [](const ::testing::TestParamInfo<Change>& c) { return std::string(c.param.what); });

// A copy in ok of another program's format beside a table of that format still: no repair
// of today's made it, so it is never put back, named apart, and no exit bit.
TEST(RestoreOtherFormatTest, ACopyOfAnotherFormatIsLeftAsItIs) {
  platform::MemoryFileSystem disk;
  platform::VirtualClock clock;
  std::string copy = repeated_names();
  copy[0] = '\x30';
  disk.add_file("firma1/ok/TAB.DBF", copy);
  copy[1] = 99;  // the application's change of the date of the last update
  disk.add_file("firma1/TAB.DBF", copy);
  const std::map<std::string, std::string> before = tree(disk);
  for (const bool json : {false, true}) {
    std::vector<const char*> words = {"campofix", "--restore", "--first", "1", "--last", "1"};
    if (json) words.push_back("--json");
    std::ostringstream out, err;
    const int status = run_command(parse_options(static_cast<int>(words.size()), words.data()),
                                   disk, clock, out, err, {});
    EXPECT_EQ(status, platform::exit_status::kNothingToDo);
    EXPECT_EQ(tree(disk), before);
    if (json) {
      const nlohmann::json document = nlohmann::json::parse(out.str());
      EXPECT_EQ(document["companies"][0]["copies"][0]["verdict"], "other_format");
      EXPECT_EQ(document["companies"][0]["copies"][0]["version"], 0x30);
      EXPECT_EQ(document["totals"]["other_format"], 1);
    } else {
      EXPECT_NE(
          out.str().find(test_support::as_shown(
              "firma1/TAB.DBF: de outro formato (vers\u00e3o 0x30), deixada como est\u00e1\n")),
          std::string::npos)
          << out.str();
    }
  }
}

// Version 1.0.0 made dBASE III tables of other formats (a dBASE IV table rebuilt as 0x03): the
// restore gives such a table back its own format, from its copy, as it gives back any repair.
TEST(RestoreOtherFormatTest, ATableVersionOneMadeOfAnotherFormatGoesBack) {
  platform::MemoryFileSystem disk;
  platform::VirtualClock clock;
  disk.add_file("firma1/TAB.DBF", repeated_names());
  const auto run = [&](std::vector<const char*> words) {
    words.insert(words.begin(), "campofix");
    std::ostringstream out, err;
    return run_command(parse_options(static_cast<int>(words.size()), words.data()), disk, clock,
                       out, err, {});
  };
  ASSERT_EQ(run({"--repair", "--first", "1", "--last", "1", "--yes"}),
            platform::exit_status::kRepaired);
  // The copy as a dBASE IV table: the rebuild in place is the one version 1.0.0 made of it.
  std::string copy = disk.contents("firma1/ok/TAB.DBF").value();
  copy[0] = '\x8B';
  disk.add_file("firma1/ok/TAB.DBF", copy);
  EXPECT_EQ(run({"--restore", "--first", "1", "--last", "1"}), platform::exit_status::kRepaired);
  EXPECT_EQ(disk.contents("firma1/TAB.DBF").value(), copy);
}

}  // namespace
}  // namespace campofix::driver
