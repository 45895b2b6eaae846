// The form's run of one company with one thread, with the backup copies beside the rebuild,
// and with its records merged on worker threads too (in blocks of a few records): every file
// it leaves (the tables, their copies in ok, converte.txt, divergencias.csv, error.log) and
// every screen a person sees, the alerts among them, are the same byte for byte, whatever
// the alerts are answered, an I/O failure retried, or the copies fail while the rebuild
// beside them meets values it cannot keep. And --repair's: the same files, and the same
// report on stdout, text or JSON.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <sstream>

#include "driver/command_line.h"
#include "driver/divergence_file.h"
#include "driver/main_procedure.h"
#include "driver/options.h"
#include "platform/console/keys.h"
#include "platform/program_exit.h"
#include "testing/case_names.h"
#include "testing/dbf_builder.h"
#include "testing/failing_write.h"
#include "testing/faulty_file_system.h"
#include "testing/file_tree.h"
#include "testing/test_context.h"
#include "testing/worked_example.h"

namespace campofix::driver {
namespace {

namespace keys = platform::keys;
using platform::MemoryFileSystem;

// A duplicated name whose copies do not fit the kept field: VALOR's second copy holds text
// (a type error) and QTD's second copy numbers too wide for the first (a width error), in
// records spread through the table, so each error meets values in many records.
test_support::DbfImage misfits() {
  test_support::DbfBuilder b;
  b.field("CODIGO", 'N', 5).field("VALOR", 'N', 6).field("QTD", 'N', 3);
  b.field("valor", 'C', 8).field("qtd", 'N', 9);
  for (int i = 0; i < 400; ++i) {
    const bool type = i % 37 == 5;
    const bool width = i % 23 == 9;
    b.record({std::to_string(i), type ? "" : std::to_string(i), width ? "" : "7",
              type ? "abc" + std::to_string(i) : "", width ? std::to_string(100000 + i) : ""});
  }
  return b.build();
}

// Copies that disagree now and then, a text longer than its kept field, memos shared.
test_support::DbfImage conflicts() {
  test_support::DbfBuilder b = test_support::worked_example_fields();
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    b.record({n, i % 2 ? "" : "N" + n, i % 3 ? "" : "C" + n, "M" + n, "1.25",
              i % 11 ? "" : "A CITY NAME LONGER THAN TWENTY " + n, i % 13 ? "" : "J" + n},
             i % 17 == 0);
  }
  return b.build();
}

test_support::DbfImage memos() {
  test_support::DbfBuilder b;
  b.field("CODIGO", 'N', 4).field("OBS", 'M', 10).field("obs", 'M', 10);
  for (int i = 0; i < 60; ++i) {
    b.record({std::to_string(i), i % 3 ? "" : "first " + std::to_string(i),
              "second " + std::to_string(i)});
  }
  return b.build();
}

void put_company(MemoryFileSystem& disk) {
  disk.add_file("firma7/CLIENTES.DBF", conflicts().dbf);
  const test_support::DbfImage notes = memos();
  disk.add_file("firma7/NOTAS.DBF", notes.dbf);
  disk.add_file("firma7/NOTAS.DBT", notes.dbt);
  disk.add_file("firma7/VALORES.DBF", misfits().dbf);
  disk.add_file("firma7/FORNEC.DBF", test_support::DbfBuilder()
                                         .field("CODIGO", 'N', 5)
                                         .field("NOME", 'C', 20)
                                         .record({"1", "A"})
                                         .build()
                                         .dbf);
  // A damaged table whose copy in ok is of another state: refused.
  const test_support::DbfImage pedidos = conflicts();
  disk.add_file("firma7/PEDIDOS.DBF", pedidos.dbf);
  disk.add_file("firma7/ok/PEDIDOS.DBF", pedidos.dbf.substr(0, 400));
}

constexpr const char* kWrite = "Write error";
constexpr const char* kCreate = "Create error";
constexpr const char* kType = "Data type error";
constexpr const char* kWidth = "Data width error";

struct Case {
  std::string name;
  std::vector<int> answers;  // the keys at the alerts, in turn
  // `audit_file_refused`: divergencias.csv is there but may not be written; with the copies
  // refused too in `nothing_written`.
  enum class Disk {
    plain,
    backup_refused,
    rebuild_write_fails,
    audit_file_refused,
    nothing_written
  } disk = Disk::plain;
  std::vector<std::string> alerts;  // the alerts a person sees, in turn
};

// What a person and the disk were left with.
struct Outcome {
  int status = -1;
  std::map<std::string, std::string> files;
  std::vector<std::string> screens;
};

Outcome form_run(const Case& c, int jobs, std::size_t block_bytes = 256 * 1024) {
  MemoryFileSystem disk;
  put_company(disk);
  if (c.disk == Case::Disk::audit_file_refused || c.disk == Case::Disk::nothing_written) {
    disk.add_file("divergencias.csv", "");
    EXPECT_TRUE(disk.set_read_only("divergencias.csv"));
  }
  platform::FaultyFileSystem refusing(disk);
  refusing.refuse("firma7/ok", platform::FaultyFileSystem::Refusal::entries);
  test_support::FailingWrite failing(disk, "~campofix-rebuild.tmp", 3);
  platform::FileSystem* fs = &disk;
  if (c.disk == Case::Disk::backup_refused || c.disk == Case::Disk::nothing_written) {
    fs = &refusing;
  }
  if (c.disk == Case::Disk::rebuild_write_fails) fs = &failing;
  Outcome run;
  {
    test_support::TestContext t({.fs = fs});
    t.ctx.jobs = jobs;
    t.ctx.record_block_bytes = block_bytes;
    t.terminal.keep_screens();
    t.terminal.type_text("7");
    t.terminal.type(keys::kEnter);
    t.terminal.type_text("7");
    t.terminal.type(keys::kEnter);
    t.terminal.type('S');
    // After the pause before the company; every later key after a moment, so that no
    // clearing of type-ahead drops it.
    int delay = 101;
    for (const int key : c.answers) {
      t.terminal.type(key, delay);
      delay = 1;
    }
    t.terminal.type(keys::kEsc, delay);
    DivergenceFile divergences(t.fs, t.errors);
    try {
      run.status = MAIN(t.ctx, &divergences);
    } catch (const platform::ProgramExit& end) {
      run.status = 100 + end.status;
    }
    run.screens = t.terminal.screens();
  }
  run.files = test_support::file_tree(disk, test_support::Directories::listed);
  return run;
}

class FormRunJobsTest : public testing::TestWithParam<Case> {};

TEST_P(FormRunJobsTest, TheCopiesBesideTheRebuildLeaveWhatOneThreadLeaves) {
  const Outcome one = form_run(GetParam(), 1);
  for (const Outcome& two : {form_run(GetParam(), 2), form_run(GetParam(), 4, 200)}) {
    EXPECT_EQ(one.status, two.status);
    EXPECT_EQ(one.files, two.files);
    ASSERT_EQ(one.screens.size(), two.screens.size());
    for (std::size_t i = 0; i < one.screens.size(); ++i) {
      EXPECT_EQ(one.screens[i], two.screens[i]) << "screen " << i;
    }
  }
  // The case is what it says: the alerts it was made for came, in record order.
  std::vector<std::string> alerts;
  for (const std::string& screen : one.screens) {
    for (const char* what : {kWrite, kCreate, kType, kWidth}) {
      if (screen.find(what) != std::string::npos && (alerts.empty() || alerts.back() != what)) {
        alerts.push_back(what);
      }
    }
  }
  EXPECT_EQ(alerts, GetParam().alerts);
  EXPECT_TRUE(one.files.count("converte.txt") == 1);
  EXPECT_EQ(one.files.count("divergencias.csv"),
            GetParam().disk == Case::Disk::backup_refused ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormRunJobsTest,
    testing::Values(Case{"every_alert_default", {'d', 'd'}, Case::Disk::plain, {kType, kWidth}},
                    Case{"quit_at_the_first_alert", {'q'}, Case::Disk::plain, {kType}},
                    Case{
                        "quit_at_the_second_alert", {'d', 'q'}, Case::Disk::plain, {kType, kWidth}},
                    Case{"a_write_retried",
                         {'r', 'd', 'd'},
                         Case::Disk::rebuild_write_fails,
                         {kWrite, kType, kWidth}},
                    Case{"a_write_given_up",
                         {'d', 'd', 'd'},
                         Case::Disk::rebuild_write_fails,
                         {kWrite, kType, kWidth}},
                    Case{"the_copies_fail", {'d', 'd'}, Case::Disk::backup_refused, {}},
                    Case{"the_audit_file_refused",
                         {'d', 'd', 'd'},
                         Case::Disk::audit_file_refused,
                         {kCreate, kType, kWidth}},
                    Case{"the_copies_and_the_audit_file_refused",
                         {'d', 'd', 'd'},
                         Case::Disk::nothing_written,
                         {}}),
    [](const auto& c) { return test_support::case_name(c.index, c.param.name); });

// Companies 7 and 8 (the second with a table whose header's count is wrong, mended by
// --repair) by --repair with `jobs`: stdout, stderr and every file after.
std::string unattended(const std::vector<std::string>& words, int jobs,
                       std::map<std::string, std::string>& files) {
  MemoryFileSystem disk;
  put_company(disk);
  std::string counted = conflicts().dbf;
  counted[4] = 7;
  disk.add_file("firma8/CONTAS.DBF", counted);
  disk.add_file("firma8/VALORES.DBF", misfits().dbf);
  const std::string jobs_word = "--jobs=" + std::to_string(jobs);
  std::vector<std::string> all{"campofix", "--repair", "--first", "7",
                               "--last",   "8",        "--yes",   jobs_word};
  all.insert(all.end(), words.begin(), words.end());
  std::vector<const char*> argv;
  for (const std::string& word : all) argv.push_back(word.c_str());
  platform::VirtualClock clock;
  std::ostringstream out;
  std::ostringstream err;
  const int status =
      run_command(parse_options(static_cast<int>(argv.size()), argv.data()), disk, clock, out, err);
  files = test_support::file_tree(disk, test_support::Directories::listed);
  std::string said = std::to_string(status) + "\n" + out.str() + "\n" + err.str();
  // The JSON report gives the words it was called with.
  for (auto at = said.find(jobs_word); at != std::string::npos; at = said.find(jobs_word)) {
    said.erase(at, jobs_word.size());
  }
  return said;
}

// The larger tables here are more than one block of records, so more than one thread
// merges them.
TEST(RepairRunJobsTest, TheCopiesBesideTheRebuildReportAndLeaveWhatOneThreadDoes) {
  for (const std::vector<std::string>& words : {std::vector<std::string>{}, {"--json"}}) {
    std::map<std::string, std::string> one_files;
    const std::string one = unattended(words, 1, one_files);
    for (const int jobs : {2, 5}) {
      std::map<std::string, std::string> two_files;
      EXPECT_EQ(one, unattended(words, jobs, two_files));
      EXPECT_EQ(one_files, two_files);
    }
    EXPECT_NE(one.find("VALOR"), std::string::npos) << one;  // the alerts noted
    EXPECT_NE(one_files.at("firma8/CONTAS.DBF"), one_files.at("firma8/ok/CONTAS.DBF"));
  }
}

}  // namespace
}  // namespace campofix::driver
