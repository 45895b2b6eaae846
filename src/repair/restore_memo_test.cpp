// The restore of what --repair did to a memo file and its references: the memo mend made
// again and the memo copy put back beside the table copy, each by its own verified rename,
// what they replace kept in ok; a memo file made for a missing one left as it is, so that the
// lost one put back and a restore give everything back; a memo file written since refused;
// and a restore cut short anywhere leaves each file the mended one or the original.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/table/memo_file.h"
#include "repair/restore.h"
#include "repair/scan.h"
#include "testing/faulty_file_system.h"
#include "testing/repair_fixture.h"
#include "testing/scripted_errors.h"
#include "testing/table_dump.h"

namespace campofix::repair {
namespace {

using platform::MemoryFileSystem;
using test_support::DbfBuilder;
using test_support::DbfImage;

std::string on_disk(const MemoryFileSystem& disk, const std::string& path) {
  auto bytes = disk.contents(path);
  return bytes ? bytes.value() : std::string();
}

// Three records naming blocks 1 and 2 of a memo file (record 2 none), its next free block
// inside them and record 2 referring far past its end; with `repeated` a second field A.
DbfImage damaged(bool repeated) {
  DbfBuilder b;
  b.field("A", 'C', 4).field("OBS", 'M', 10);
  if (repeated) b.field("a", 'C', 4);
  b.record({"um", "primeira"}).record({"dois", ""}).record({"tres", "terceira"});
  DbfImage image = b.build();
  image.dbt[0] = 1;
  image.dbf.replace(32 * (repeated ? 3 : 2) + 33 + (repeated ? 19 : 15) + 5, 10, "       999");
  return image;
}

void repair(MemoryFileSystem& disk) {
  test_support::ScriptedErrors errors;
  test_support::TestContext t({.fs = &disk, .errors = &errors});
  enter_company(t);
  CHECASTRU(t.ctx, kVdir, nullptr, nullptr, true);
}

RestoreCompany restore(platform::FileSystem& fs, RestoreChoice choice = {}) {
  test_support::ScriptedErrors errors;
  test_support::TestContext t({.fs = &fs, .errors = &errors});
  enter_company(t);
  return restore_company(t.ctx, kVdir, choice);
}

TEST(RestoreMemoTest, PutsBackTheMemoCopyBesideTheTableAndKeepsWhatWasMended) {
  for (const bool repeated : {false, true}) {
    const DbfImage image = damaged(repeated);
    MemoryFileSystem disk;
    put_table(disk, "T.DBF", image, "T.DBT");
    repair(disk);
    const std::string mended_table = on_disk(disk, "firma7/T.DBF");
    const std::string mended_memo = on_disk(disk, "firma7/T.DBT");
    ASSERT_NE(mended_table, image.dbf);
    ASSERT_NE(mended_memo, image.dbt);

    MemoryFileSystem dry = disk.snapshot();
    const RestoreCompany would = restore(dry, {.dry_run = true});
    EXPECT_EQ(on_disk(dry, "firma7/T.DBT"), mended_memo);
    const RestoreCompany done = restore(disk);
    ASSERT_EQ(done.results.size(), 1u);
    const RestoreResult& result = done.results[0];
    EXPECT_EQ(result.need, RestoreNeed::restore) << repeated;
    EXPECT_EQ(would.results[0].need, result.need);
    EXPECT_EQ(would.results[0].memo_put_back, "T.DBT");
    EXPECT_TRUE(result.restored);
    EXPECT_TRUE(result.table_put_back);
    EXPECT_EQ(result.memo_put_back, "T.DBT");
    EXPECT_EQ(on_disk(disk, "firma7/T.DBF"), image.dbf);
    EXPECT_EQ(on_disk(disk, "firma7/T.DBT"), image.dbt);
    EXPECT_EQ(on_disk(disk, "firma7/ok/T.DBF.refeita"), mended_table);
    EXPECT_EQ(on_disk(disk, "firma7/ok/T.DBT.refeita"), mended_memo);
  }
}

// A mend of the memo file alone leaves the table as it was: only the memo copy goes back.
TEST(RestoreMemoTest, AMendOfTheMemoFileAloneIsUndoneByTheMemoCopyAlone) {
  DbfImage image = DbfBuilder().field("OBS", 'M', 10).record({"primeira"}).build();
  image.dbt[0] = 0;
  MemoryFileSystem disk;
  put_table(disk, "T.DBF", image, "T.DBT");
  repair(disk);
  ASSERT_EQ(on_disk(disk, "firma7/T.DBF"), image.dbf);
  const std::string mended_memo = on_disk(disk, "firma7/T.DBT");
  ASSERT_EQ(mended_memo[0], 2);

  const RestoreCompany done = restore(disk);
  ASSERT_EQ(done.results.size(), 1u);
  EXPECT_EQ(done.results[0].need, RestoreNeed::restore);
  EXPECT_FALSE(done.results[0].table_put_back);
  EXPECT_EQ(on_disk(disk, "firma7/T.DBT"), image.dbt);
  EXPECT_EQ(on_disk(disk, "firma7/ok/T.DBT.refeita"), mended_memo);
  EXPECT_EQ(disk.kind("firma7/ok/T.DBF.refeita"), platform::FileKind::none);
  // Restored: nothing more to do.
  EXPECT_EQ(restore(disk).results[0].need, RestoreNeed::nothing);
}

// A memo the application wrote since into the mended memo file: the restore says so, and
// puts nothing back without --force.
TEST(RestoreMemoTest, AMemoFileWrittenSinceTheRepairIsRefused) {
  const DbfImage image = damaged(false);
  MemoryFileSystem disk;
  put_table(disk, "T.DBF", image, "T.DBT");
  repair(disk);
  const std::string table = on_disk(disk, "firma7/T.DBF");
  disk.add_file("firma7/T.DBT", on_disk(disk, "firma7/T.DBT") + "nova\x1A\x1A");

  const RestoreCompany done = restore(disk);
  ASSERT_EQ(done.results.size(), 1u);
  EXPECT_EQ(done.results[0].need, RestoreNeed::refuse_changed);
  EXPECT_TRUE(done.results[0].change.memo_changed);
  EXPECT_EQ(on_disk(disk, "firma7/T.DBF"), table);
}

// The memo file was missing: --repair made a new, empty one and set every reference blank;
// the original table stays in ok with them. The restore puts it back and leaves the memo file
// in place as it is; with the lost memo file put back there first, every memo reads again.
TEST(RestoreMemoTest, WithTheLostMemoFileBackTheRestoreGivesEverythingBack) {
  const DbfImage image = DbfBuilder()
                             .field("A", 'C', 4)
                             .field("OBS", 'M', 10)
                             .record({"um", "primeira"})
                             .record({"dois", "segunda"})
                             .build();
  for (const bool lost_one_back : {false, true}) {
    MemoryFileSystem disk;
    put_table(disk, "T.DBF", image);
    repair(disk);
    ASSERT_EQ(on_disk(disk, "firma7/T.DBT"), platform::MemoFile::empty_file());
    if (lost_one_back) disk.add_file("firma7/T.DBT", image.dbt);

    const RestoreCompany done = restore(disk);
    ASSERT_EQ(done.results.size(), 1u);
    EXPECT_EQ(done.results[0].need, RestoreNeed::restore) << lost_one_back;
    EXPECT_TRUE(done.results[0].memo_stays);
    EXPECT_EQ(on_disk(disk, "firma7/T.DBF"), image.dbf);
    EXPECT_EQ(on_disk(disk, "firma7/T.DBT"),
              lost_one_back ? image.dbt : platform::MemoFile::empty_file());
    test_support::TestContext t({.fs = &disk});
    const test_support::TableDump dump = test_support::dump_table(t.tables, "firma7\\T.DBF");
    ASSERT_EQ(dump.records.size(), 2u);
    EXPECT_EQ(dump.records[1][1].as_text(), lost_one_back ? "segunda" : "");
  }
}

// The restore cut short by a power cut after any of its calls: each file in place is the
// mended one or the original, the copies in ok whole, and a restore run again puts both back.
TEST(RestoreMemoTest, APowerCutAfterAnyCallLeavesEachFileTheMendedOneOrTheOriginal) {
  const DbfImage image = damaged(false);
  MemoryFileSystem repaired;
  put_table(repaired, "T.DBF", image, "T.DBT");
  repair(repaired);
  const std::string table = on_disk(repaired, "firma7/T.DBF");
  const std::string memo = on_disk(repaired, "firma7/T.DBT");

  MemoryFileSystem disk = repaired.snapshot();
  std::vector<MemoryFileSystem> cuts;
  disk.set_after_mutation([&] { cuts.push_back(disk.durable_snapshot()); });
  ASSERT_TRUE(restore(disk).results.front().restored);
  ASSERT_GT(cuts.size(), 10u);
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    const std::string when = "power cut after call " + std::to_string(i + 1);
    const std::string t = on_disk(cuts[i], "firma7/T.DBF");
    const std::string m = on_disk(cuts[i], "firma7/T.DBT");
    EXPECT_TRUE(t == table || t == image.dbf) << when;
    EXPECT_TRUE(m == memo || m == image.dbt) << when;
    EXPECT_EQ(on_disk(cuts[i], "firma7/ok/T.DBF"), image.dbf) << when;
    EXPECT_EQ(on_disk(cuts[i], "firma7/ok/T.DBT"), image.dbt) << when;
    MemoryFileSystem again = cuts[i].snapshot();
    (void)restore(again);
    EXPECT_EQ(on_disk(again, "firma7/T.DBF"), image.dbf) << when << ", restored again";
    EXPECT_EQ(on_disk(again, "firma7/T.DBT"), image.dbt) << when << ", restored again";
  }
}

}  // namespace
}  // namespace campofix::repair
