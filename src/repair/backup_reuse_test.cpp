// A backup copy in `ok` that is byte for byte the table in place (and its memo the memo in
// place) was left by a run cut short before the replacement: the table is converted now
// and that copy kept as it is. A copy that differs in any way is refused as before. After
// any interruption of a conversion, the next scan converts the table.
#include <gtest/gtest.h>

#include <vector>

#include "platform/program_exit.h"
#include "repair/scan.h"
#include "testing/faulty_file_system.h"
#include "testing/repair_fixture.h"
#include "testing/scripted_errors.h"

namespace campofix::repair {
namespace {

using platform::FaultyFileSystem;
using platform::MemoryFileSystem;

// The whole message with its blank lines, as the log must hold it. The hex escapes end where they
// should because the `o` after each is not a hex digit.
constexpr const char* kRefused =
    "\r\n\r\nArquivo de copia ja existe .\\firma7\\ok\\CLIENTES.DBF convers\xC6o n\xC6o executada"
    "\r\n\r\n";

// Even records carry a 700-byte OBS memo, longer than one 512-byte block, and odd ones an empty
// OBS; `obs` holds a short memo in each record. One table thus covers long, short and empty memos.
test_support::DbfImage with_memo() {
  test_support::DbfBuilder b;
  b.field("CODIGO", 'N', 4).field("OBS", 'M', 10).field("NOME", 'C', 8).field("obs", 'M', 10);
  for (int i = 0; i < 12; ++i) {
    b.record(
        {std::to_string(i), i % 2 ? "" : std::string(700, 'a'), "N", "memo " + std::to_string(i)});
  }
  return b.build();
}

struct BackupCase {
  const char* what;
  bool memo;
  const char* backup_table;  // the backup's name in ok
  const char* backup_memo;   // "" for none
  // What the backup holds instead of the table's bytes: "" for the same bytes.
  const char* other_table;
  const char* other_memo;
  // True when the scan must rebuild the table, false when it must refuse and leave the table and
  // its memo as they were.
  bool converted;
};

class BackupReuseTest : public ::testing::TestWithParam<BackupCase> {};

// Plants a table and a ready-made backup, then scans once. Whatever the outcome, the backup must
// keep its bytes and no new copy may be started; only after that do the checks split on
// `converted`.
TEST_P(BackupReuseTest, ConvertsOnlyWhenTheBackupIsTheTableInPlace) {
  const BackupCase& c = GetParam();
  const test_support::DbfImage image =
      c.memo ? with_memo() : clientes().record({"15", "A"}).build();
  MemoryFileSystem disk;
  put_table(disk, "CLIENTES.DBF", image, c.memo ? "CLIENTES.DBT" : "");
  const std::string backup_table = std::string("firma7/ok/") + c.backup_table;
  const std::string backup_memo = std::string("firma7/ok/") + c.backup_memo;
  disk.add_file(backup_table, *c.other_table ? c.other_table : image.dbf);
  if (*c.backup_memo) disk.add_file(backup_memo, *c.other_memo ? c.other_memo : image.dbt);
  // Read before the scan, so that the later comparison is with what was planted, which in some
  // cases is not the table's own bytes.
  const std::string table_kept = *disk.contents(backup_table);
  const std::string memo_kept = *c.backup_memo ? *disk.contents(backup_memo) : "";
  bool copied = false;
  // A finished or abandoned copy leaves no temporary file, so a look after the scan would miss it.
  // The hook looks during the run, and the flag stays set once the file has been seen.
  disk.set_after_mutation([&] {
    copied = copied || disk.kind("firma7/ok/~campofix-backup.tmp") != platform::FileKind::none;
  });
  test_support::ScriptedErrors errors;
  test_support::TestContext t({.fs = &disk, .errors = &errors});
  enter_company(t);

  CHECASTRU(t.ctx, kVdir);

  EXPECT_TRUE(errors.seen().empty());
  EXPECT_EQ(*disk.contents(backup_table), table_kept);
  if (*c.backup_memo) {
    EXPECT_EQ(*disk.contents(backup_memo), memo_kept);
  }
  EXPECT_FALSE(copied) << "the backup was taken again";
  if (c.converted) {
    EXPECT_EQ(t.log.bytes().find("Arquivo de copia ja existe"), std::string::npos);
    EXPECT_NE(t.log.bytes().find("\r\n Arquivo convertido\r\n \r\nArquivo:CLIENTES.DBF"),
              std::string::npos)
        << t.log.bytes();
    // The log line alone would not show that the table was replaced, so its bytes must have
    // changed as well.
    EXPECT_NE(*disk.contents("firma7/CLIENTES.DBF"), image.dbf);
  } else {
    EXPECT_NE(t.log.bytes().find(kRefused), std::string::npos) << t.log.bytes();
    EXPECT_EQ(t.log.bytes().find("Arquivo convertido"), std::string::npos);
    EXPECT_EQ(*disk.contents("firma7/CLIENTES.DBF"), image.dbf);
    if (c.memo) {
      EXPECT_EQ(*disk.contents("firma7/CLIENTES.DBT"), image.dbt);
    }
  }
}

// A table with a memo needs both backups to match: a differing or absent memo copy is refused even
// when the DBF copy is identical.
INSTANTIATE_TEST_SUITE_P(
    Cases, BackupReuseTest,
    ::testing::Values(
        BackupCase{"SameTable", false, "CLIENTES.DBF", "", "", "", true},
        BackupCase{"SameTableInOtherLetterCase", false, "clientes.dbf", "", "", "", true},
        BackupCase{"SameTableAndMemo", true, "CLIENTES.DBF", "CLIENTES.DBT", "", "", true},
        BackupCase{"OtherTable", false, "CLIENTES.DBF", "", "an older copy", "", false},
        BackupCase{"OtherTableSameMemo", true, "CLIENTES.DBF", "CLIENTES.DBT", "older", "", false},
        BackupCase{"SameTableOtherMemo", true, "CLIENTES.DBF", "CLIENTES.DBT", "", "older memo",
                   false},
        BackupCase{"SameTableNoMemo", true, "CLIENTES.DBF", "", "", "", false}),
    [](const auto& c) { return std::string(c.param.what); });

// The same table with one byte more: equal up to the end of the shorter one is not equal.
TEST(BackupReuseTest, ABackupLongerThanTheTableIsRefused) {
  const test_support::DbfImage image = clientes().record({"15", "A"}).build();
  MemoryFileSystem disk;
  put_table(disk, "CLIENTES.DBF", image);
  disk.add_file("firma7/ok/CLIENTES.DBF", image.dbf + "x");
  test_support::ScriptedErrors errors;
  test_support::TestContext t({.fs = &disk, .errors = &errors});
  enter_company(t);
  CHECASTRU(t.ctx, kVdir);
  EXPECT_NE(t.log.bytes().find(kRefused), std::string::npos) << t.log.bytes();
  EXPECT_EQ(*disk.contents("firma7/CLIENTES.DBF"), image.dbf);
}

// An absent file reads as an empty string, so a comparison with expected bytes reports a mismatch
// instead of reading a result that holds no value.
std::string on_disk(const MemoryFileSystem& disk, const std::string& path) {
  auto bytes = disk.contents(path);
  return bytes ? bytes.value() : std::string();
}

// One scan of company 7 on `fs`; its log. A Quit ends it.
std::string convert(platform::FileSystem& fs) {
  test_support::ScriptedErrors errors;
  test_support::TestContext t({.fs = &fs, .errors = &errors});
  enter_company(t);
  try {
    CHECASTRU(t.ctx, kVdir);
  } catch (const platform::ProgramExit&) {
  }
  return t.log.bytes();
}

// The constructor runs one undisturbed conversion and keeps its table as the yardstick for the
// scans after an interruption. This relies on a rebuild giving the same bytes each time.
class InterruptedConversionTest : public ::testing::Test {
 protected:
  InterruptedConversionTest() {
    put_table(start, "CLIENTES.DBF", image, "CLIENTES.DBT");
    // Converted on a snapshot, so `start` keeps the unconverted table from which each test sets
    // out.
    MemoryFileSystem disk = start.snapshot();
    (void)convert(disk);
    rebuilt = on_disk(disk, "firma7/CLIENTES.DBF");
  }

  // The scan after the interruption converts the table and leaves nothing of ours.
  void expect_converted_by_next_scan(MemoryFileSystem disk, const std::string& when) {
    const std::string log = convert(disk);
    EXPECT_EQ(log.find("Arquivo de copia ja existe"), std::string::npos) << when;
    EXPECT_EQ(on_disk(disk, "firma7/CLIENTES.DBF"), rebuilt) << when;
    EXPECT_EQ(on_disk(disk, "firma7/ok/CLIENTES.DBF"), image.dbf) << when;
    EXPECT_EQ(on_disk(disk, "firma7/ok/CLIENTES.DBT"), image.dbt) << when;
    for (const char* dir : {"firma7", "firma7/ok"}) {
      auto names = disk.list(dir);
      ASSERT_TRUE(names);
      for (const auto& entry : names.value()) {
        // `rfind` with position 0 matches only at the start of the name, so a result of 0 means
        // the name begins with the prefix.
        EXPECT_NE(entry.name.rfind("~campofix-", 0), 0u) << when << ": " << entry.name;
      }
    }
  }

  test_support::DbfImage image = with_memo();
  MemoryFileSystem start;
  std::string rebuilt;
};

// Each round starts afresh and fails one call later than the last. If a conversion makes n such
// calls, rounds 1 to n meet a fault and round n + 1 meets none, which ends the loop once that run
// has been checked too.
TEST_F(InterruptedConversionTest, AfterAFailureAtAnyCallTheNextScanConvertsTheTable) {
  for (std::uint64_t call = 1;; ++call) {
    MemoryFileSystem disk = start.snapshot();
    FaultyFileSystem faulty(disk);
    faulty.fail_at(call, FaultyFileSystem::Repeat::once);
    (void)convert(faulty);
    expect_converted_by_next_scan(disk.snapshot(), "fault at call " + std::to_string(call));
    if (faulty.faults_injected() == 0) break;
    // Keeps the loop from running on for ever should a fault be injected in every round.
    ASSERT_LT(call, 1000u);
  }
}

// A single conversion yields all the cases: after each change the hook stores what would survive a
// power cut at that moment, and each stored disk is then scanned on its own.
TEST_F(InterruptedConversionTest, AfterAPowerCutAtAnyCallTheNextScanConvertsTheTable) {
  MemoryFileSystem disk = start.snapshot();
  std::vector<MemoryFileSystem> cuts;
  disk.set_after_mutation([&] { cuts.push_back(disk.durable_snapshot()); });
  (void)convert(disk);
  // With few or no states collected, the loop below would pass while checking next to nothing.
  ASSERT_GT(cuts.size(), 10u);
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    expect_converted_by_next_scan(cuts[i].snapshot(),
                                  "power cut after call " + std::to_string(i + 1));
  }
}

TEST_F(InterruptedConversionTest, AfterAQuitTheNextScanConvertsTheTable) {
  MemoryFileSystem disk = start.snapshot();
  FaultyFileSystem faulty(disk);
  // The first write of the rebuilt table fails, and the operator answers Quit.
  std::uint64_t quit_at = 0;
  {
    // The dry run finds the number of the call to fail. It starts from the same snapshot as the
    // real run, because the number fits only if both make the same calls in the same order.
    MemoryFileSystem dry = start.snapshot();
    FaultyFileSystem counting(dry);
    dry.set_after_mutation([&] {
      // Only the first sighting of the rebuild file counts, hence the test for 0. If
      // `mutating_calls()` gives 9 at that point, `quit_at` becomes 10, the next call.
      if (quit_at == 0 && dry.kind("firma7/~campofix-rebuild.tmp") == platform::FileKind::file)
        quit_at = counting.mutating_calls() + 1;
    });
    (void)convert(counting);
  }
  // Zero would mean that the rebuild file was never seen, leaving no call to fail.
  ASSERT_GT(quit_at, 0u);
  faulty.fail_at(quit_at);
  test_support::ScriptedErrors errors;
  errors.answer(test_support::ScriptedErrors::Answer::quit);
  {
    test_support::TestContext t({.fs = &faulty, .errors = &errors});
    enter_company(t);
    EXPECT_THROW(CHECASTRU(t.ctx, kVdir), platform::ProgramExit);
  }
  // Exactly one error means that Quit ended the run at the first failure, with no further question
  // to the operator.
  ASSERT_EQ(errors.seen().size(), 1u);
  // Quit came while the rebuilt table was still under its temporary name, so the original must be
  // in place, byte for byte.
  EXPECT_EQ(on_disk(disk, "firma7/CLIENTES.DBF"), image.dbf);
  expect_converted_by_next_scan(disk.snapshot(), "after Quit");
}

}  // namespace
}  // namespace campofix::repair
