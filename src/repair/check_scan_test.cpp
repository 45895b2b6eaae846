// The check's scan of one company against the repair's own scan of the same disk: each
// case is built once, checked on a read-only engine (no mutating call may happen), then
// repaired by CHECASTRU, and the two must agree on what became of the table: rebuilt,
// refused for the reason the check gave, or left alone.
#include "repair/check_scan.h"

#include <cctype>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "platform/files/read_only_file_system.h"
#include "repair/scan.h"
#include "testing/faulty_file_system.h"
#include "testing/fuzz_seeds.h"
#include "testing/repair_fixture.h"
#include "testing/repair_verdict.h"
#include "testing/scripted_errors.h"

namespace campofix::repair {
namespace {

using test_support::DbfBuilder;

// The setup runs twice for each case, on two separate disks, so it must build the same thing both
// times. `need` and `alerts` are expected of the check and of the form's run alike; an empty
// `mending` means --repair comes to the same verdict as `need`.
struct Case {
  const char* what;
  std::function<void(platform::MemoryFileSystem&)> setup;
  TableNeed need;
  std::vector<std::string> alerts;
  std::vector<std::string> companions = {};
  // --repair's verdict, where it mends the header and so differs from the form's run's
  std::optional<TableNeed> mending = {};
};

// The fixture's structure repeats field names (NOME three times, CIDADE as well), which is the
// damage a rebuild removes.
std::string damaged_table() { return clientes().record({"1", "ANA"}).build().dbf; }

// The two field names differ only in letter case and still count as duplicates, so this table
// needs a rebuild and has a memo file to carry along.
test_support::DbfImage memo_table() {
  DbfBuilder b;
  b.field("OBS", 'M', 10).field("obs", 'M', 10).record({"a", "b"});
  return b.build();
}

// Every check made through this helper also proves that the disk was not changed, which lets a
// test go on to repair the very same disk.
CompanyFinding check(platform::MemoryFileSystem& disk) {
  std::uint64_t mutating_calls = 0;
  CompanyFinding found = test_support::check_company_7(disk, mutating_calls);
  EXPECT_EQ(mutating_calls, 0u);
  return found;
}

class CheckScanTest : public ::testing::TestWithParam<Case> {};

// The check runs first, then --repair on one disk and the form's run on the other. Each run's
// outcome, read from its log, is held against the verdict the check gave for that run, so a rule
// changed on one side alone fails here.
TEST_P(CheckScanTest, FindsWhatTheRepairThenDoes) {
  const Case& c = GetParam();
  platform::MemoryFileSystem disk;
  disk.add_directory(kCompany);
  c.setup(disk);
  // Taken before the check and the repair, to compare the table's bytes with at the end.
  const platform::MemoryFileSystem before = disk.snapshot();
  // --repair may rebuild the table, so it gets a disk of its own; on a shared one the form's run
  // would meet a table already mended.
  platform::MemoryFileSystem mended;  // the same case, its locks and holders included
  mended.add_directory(kCompany);
  c.setup(mended);

  const CompanyFinding found = check(disk);
  EXPECT_EQ(found.directory, "firma7");
  // The setups may add indexes, memos, links and backup copies, but just one table file directly
  // in the company directory, so the count stays 1.
  EXPECT_EQ(found.tables, 1);
  // Every table looked at is found, with nothing to do or not.
  ASSERT_EQ(found.findings.size(), 1u);
  EXPECT_EQ(found.findings[0].look.need, c.need);
  EXPECT_EQ(platform::texts_of(found.findings[0].alerts), c.alerts);
  EXPECT_EQ(found.findings[0].companions, c.companions);
  const std::optional<TableLook>& mending = found.findings[0].mending_look;
  // Both sides fall back to the form's verdict. For the clean table no second look is taken and
  // the case names none, so nothing is compared with nothing; with a header count too high, the
  // second look's rebuild meets the case's rebuild.
  EXPECT_EQ(mending ? mending->need : c.need, c.mending.value_or(c.need));

  {
    // The inner block keeps this run's answers and context apart from those of the form's run
    // below, which use the same names.
    test_support::ScriptedErrors answers;
    test_support::TestContext t({.fs = &mended, .errors = &answers});
    enter_company(t);
    // The last argument makes this the --repair run; the call further down leaves it out and so
    // makes the form's run.
    CHECASTRU(t.ctx, kVdir, nullptr, nullptr, true);
    EXPECT_EQ(test_support::what_the_repair_did(t.log.bytes()),
              test_support::what_the_check_foretells(c.mending.value_or(c.need)))
        << "with --repair:\n"
        << t.log.bytes();
  }

  test_support::ScriptedErrors answers;  // Default to every alert, as the check does
  test_support::TestContext t({.fs = &disk, .errors = &answers});
  enter_company(t);
  CHECASTRU(t.ctx, kVdir);
  std::vector<std::string> alerted;
  // An alert is put together as the check's texts have it: the message, then a space and the
  // system's line if there is one. A missing memo file ends in "(DOS Error 2)", while a corrupt
  // header has no such part and must not gain a trailing space.
  for (const platform::EngineError& e : answers.seen()) {
    std::string line = e.message();
    if (!e.os_line().empty()) line.append(" ").append(e.os_line());
    alerted.push_back(line);
  }
  EXPECT_EQ(alerted, c.alerts);
  const test_support::RepairDid did = test_support::what_the_repair_did(t.log.bytes());
  EXPECT_EQ(did, test_support::what_the_check_foretells(c.need)) << t.log.bytes();
  // Whatever was not rebuilt, be it refused, passed over or with nothing to do, must keep its
  // bytes. The path is fixed, so each setup has to name its table firma7/T.DBF.
  if (did != test_support::RepairDid::rebuilt) {
    EXPECT_EQ(disk.contents("firma7/T.DBF").value(), before.contents("firma7/T.DBF").value());
  }
}

// Each case gives the name, the setup, the form's verdict, the alerts, the companions and
// --repair's verdict. The last two may be left out, but a case that sets the last must write the
// empty companions before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckScanTest,
    ::testing::Values(Case{"clean",
                           [](auto& d) { d.add_file("firma7/T.DBF", clean_table().build().dbf); },
                           TableNeed::nothing,
                           {}},
                      Case{"damaged",
                           [](auto& d) { d.add_file("firma7/T.DBF", damaged_table()); },
                           TableNeed::rebuild,
                           {}},
                      Case{"backup already there",
                           [](auto& d) {
                             d.add_file("firma7/T.DBF", damaged_table());
                             // The copy is found although both its directory and its name are
                             // spelled in another letter case than the table's, and its different
                             // bytes make the repair refuse.
                             d.add_file("firma7/OK/t.dbf", "an older copy");
                           },
                           TableNeed::refuse_backup_exists,
                           {}},
                      Case{"backup that is the table itself",
                           [](auto& d) {
                             d.add_file("firma7/T.DBF", damaged_table());
                             // The same place as in the case before, but now with the table's own
                             // bytes: a backup that already holds the table does not stop the
                             // rebuild, and is kept.
                             d.add_file("firma7/OK/t.dbf", damaged_table());
                           },
                           TableNeed::rebuild_keeping_backup,
                           {}},
                      Case{"memo of the backup differs",
                           [](auto& d) {
                             DbfBuilder b;
                             b.field("OBS", 'M', 10).field("obs", 'M', 10).record({"a", "b"});
                             const test_support::DbfImage image = b.build();
                             d.add_file("firma7/T.DBF", image.dbf);
                             d.add_file("firma7/T.DBT", image.dbt);
                             d.add_file("firma7/ok/T.DBF", image.dbf);
                             // The table's copy is identical here, so the refusal can only come
                             // from the memo file. Comparing the .DBF alone would let the rebuild
                             // go on with a backup whose memos are not the table's.
                             d.add_file("firma7/ok/T.DBT", image.dbt + "older");
                           },
                           TableNeed::refuse_backup_exists,
                           {}},
                      Case{"header count above the records",
                           [](auto& d) {
                             std::string bytes = damaged_table();
                             // Byte 4 is the low byte of the header's record count, so the header
                             // now promises one record more than the file holds. The form's run
                             // refuses that; --repair mends the count and can then rebuild.
                             bytes[4] = static_cast<char>(bytes[4] + 1);
                             d.add_file("firma7/T.DBF", bytes);
                           },
                           TableNeed::refuse_damaged_header,
                           {},
                           {},
                           TableNeed::rebuild},
                      Case{"header count above the records, backup already there",
                           [](auto& d) {
                             std::string bytes = damaged_table();
                             bytes[4] = static_cast<char>(bytes[4] + 1);
                             d.add_file("firma7/T.DBF", bytes);
                             // The form's run stops at the header and does not get as far as the
                             // backup. --repair mends the header and so meets the next obstacle,
                             // which is why the two verdicts differ.
                             d.add_file("firma7/OK/t.dbf", "an older copy");
                           },
                           TableNeed::refuse_damaged_header,
                           {},
                           {},
                           TableNeed::refuse_backup_exists},
                      Case{"backup directory a link",
                           [](auto& d) {
                             d.add_file("firma7/T.DBF", damaged_table());
                             d.add_directory("elsewhere");
                             // The link leads to a directory that exists, so it is the link itself
                             // that is refused, not a broken target.
                             d.add_link("firma7/ok", "elsewhere");
                           },
                           TableNeed::refuse_backup_link,
                           {}},
                      Case{"a link under a temporary name",
                           [](auto& d) {
                             d.add_file("firma7/T.DBF", damaged_table());
                             // The setup puts nothing at the link's target. The name alone counts
                             // as taken, as a file created through it would land outside the
                             // company directory.
                             d.add_link("firma7/~campofix-rebuild.tmp", "elsewhere/made");
                           },
                           TableNeed::refuse_name_taken,
                           {}},
                      Case{"backup directory a plain file",
                           [](auto& d) {
                             d.add_file("firma7/T.DBF", damaged_table());
                             // A plain file in any letter case stands in the way of the backup
                             // directory.
                             d.add_file("firma7/OK", "not a directory");
                           },
                           TableNeed::refuse_backup_not_directory,
                           {}},
                      Case{"backup copy's name a directory",
                           [](auto& d) {
                             d.add_file("firma7/T.DBF", damaged_table());
                             // A directory under the copy's name holds no older backup to compare
                             // with, so it gets a verdict of its own rather than the one for an
                             // existing backup.
                             d.add_directory("firma7/ok/T.DBF");
                           },
                           TableNeed::refuse_copy_name_taken,
                           {}},
                      Case{"backup memo's name a directory",
                           [](auto& d) {
                             // It takes a table with memos to reach this check, since only then is
                             // there a memo file to back up. The directory in the way is spelled
                             // in small letters, the memo in capitals.
                             const test_support::DbfImage image = memo_table();
                             d.add_file("firma7/T.DBF", image.dbf);
                             d.add_file("firma7/T.DBT", image.dbt);
                             d.add_directory("firma7/ok/t.dbt");
                           },
                           TableNeed::refuse_copy_name_taken,
                           {}},
                      Case{"memo file in two letter cases",
                           [](auto& d) {
                             const test_support::DbfImage image = memo_table();
                             d.add_file("firma7/T.DBF", image.dbf);
                             d.add_file("firma7/T.DBT", image.dbt);
                             // Both memo files hold the same bytes, so the refusal rests on the
                             // names alone: nothing tells which of the two belongs to the table.
                             d.add_file("firma7/t.dbt", image.dbt);
                           },
                           TableNeed::refuse_memo_spellings,
                           {}},
                      Case{"a link under a temporary name in another letter case",
                           [](auto& d) {
                             d.add_file("firma7/T.DBF", damaged_table());
                             d.add_link("firma7/~CAMPOFIX-REBUILD.TMP", "elsewhere/made");
                           },
                           TableNeed::refuse_name_taken,
                           {}},
                      Case{"a directory under the backup's work name in another letter case",
                           [](auto& d) {
                             d.add_file("firma7/T.DBF", damaged_table());
                             // The work name inside the backup directory is guarded like the one
                             // beside the table, again without regard to letter case.
                             d.add_directory("firma7/ok/~Campofix-Backup.TMP");
                           },
                           TableNeed::refuse_name_taken,
                           {}},
                      Case{"in use by another program",
                           [](auto& d) {
                             d.add_file("firma7/T.DBF", damaged_table());
                             // A failed ASSERT leaves only this setup, not the test that called
                             // it, so the case would still run and report its other mismatches
                             // too.
                             ASSERT_TRUE(d.hold_lock("firma7/T.DBF"));
                           },
                           TableNeed::pass_over,
                           {}},
                      Case{"clean and held open by another program",
                           [](auto& d) {
                             d.add_file("firma7/T.DBF", clean_table().build().dbf);
                             // Being held open matters only to a table that is to be replaced; a
                             // clean one has nothing to do and is not passed over.
                             ASSERT_TRUE(d.hold_open("firma7/T.DBF"));
                           },
                           TableNeed::nothing,
                           {}},
                      Case{"header count above the records, held open by another program",
                           [](auto& d) {
                             std::string bytes = damaged_table();
                             bytes[4] = static_cast<char>(bytes[4] + 1);
                             d.add_file("firma7/T.DBF", bytes);
                             // The form's run refuses the header whether or not the file is held.
                             // --repair would rebuild the table once its count is mended, so for
                             // it the hold decides and the table is passed over.
                             ASSERT_TRUE(d.hold_open("firma7/T.DBF"));
                           },
                           TableNeed::refuse_damaged_header,
                           {},
                           {},
                           TableNeed::pass_over},
                      Case{"held open by another program without a lock",
                           [](auto& d) {
                             d.add_file("firma7/T.DBF", damaged_table());
                             // No lock is taken here, so trying a lock would find the table free;
                             // that the file is open elsewhere has to be noticed by itself.
                             ASSERT_TRUE(d.hold_open("firma7/T.DBF"));
                           },
                           TableNeed::pass_over,
                           {}},
                      Case{"its memo file held open by another program",
                           [](auto& d) {
                             DbfBuilder b;
                             b.field("OBS", 'M', 10).field("obs", 'M', 10).record({"a", "b"});
                             const test_support::DbfImage image = b.build();
                             d.add_file("firma7/T.DBF", image.dbf);
                             d.add_file("firma7/t.dbt", image.dbt);
                             // Only the memo file is held, under a name in other letters than the
                             // table's; that is enough to pass the whole table over.
                             ASSERT_TRUE(d.hold_open("firma7/t.dbt"));
                           },
                           TableNeed::pass_over,
                           {}},
                      Case{"backup already there, held open by another program",
                           [](auto& d) {
                             d.add_file("firma7/T.DBF", damaged_table());
                             d.add_file("firma7/OK/t.dbf", "an older copy");
                             // Two obstacles at once: the hold wins over the existing backup, so
                             // the table is passed over and not refused.
                             ASSERT_TRUE(d.hold_open("firma7/T.DBF"));
                           },
                           TableNeed::pass_over,
                           {}},
                      Case{"record length the fields do not make",
                           [](auto& d) {
                             std::string bytes = damaged_table();
                             // Byte 10 is the low byte of the header's record length. Unlike the
                             // record count, --repair does not mend this, so no other verdict is
                             // given for it.
                             bytes[10] = 99;
                             d.add_file("firma7/T.DBF", bytes);
                           },
                           TableNeed::refuse_damaged_header,
                           {}},
                      Case{"corrupt header",
                           [](auto& d) {
                             std::string bytes = damaged_table();
                             // The header proper takes 32 bytes and the field's type is byte 11 of
                             // its descriptor, so this is byte 43 of the file, the type of the
                             // first field. The table cannot be opened at all, hence an alert and
                             // not a refusal.
                             bytes[32 + 11] = 'X';  // a field type no table has
                             d.add_file("firma7/T.DBF", bytes);
                           },
                           TableNeed::pass_over,
                           {"Error DBF/1012  Corruption detected: .\\firma7\\T.DBF"}},
                      // every reader opens a table of no field: no alert, nothing to do
                      Case{"no field at all",
                           [](auto& d) {
                             d.add_file("firma7/T.DBF", DbfBuilder().record({}).build().dbf);
                           },
                           TableNeed::nothing,
                           {}},
                      Case{"memo file missing",
                           [](auto& d) {
                             DbfBuilder b;
                             b.field("OBS", 'M', 10).field("obs", 'M', 10).record({"a", "b"});
                             // Only the .DBF of the image is put on the disk. The form's run shows
                             // the failed open and passes the table over, while --repair takes the
                             // missing memo file for damage and rebuilds. The check looks twice,
                             // yet the alert is expected once.
                             d.add_file("firma7/T.DBF", b.build().dbf);
                           },
                           TableNeed::pass_over,
                           {"Error DBF/1002  Open error: .\\firma7\\T.DBT (DOS Error 2)"},
                           {},
                           TableNeed::rebuild},
                      Case{"indexes beside it",
                           [](auto& d) {
                             d.add_file("firma7/T.DBF", damaged_table());
                             d.add_file("firma7/T.NTX", "index");
                             d.add_file("firma7/t.cdx", "index");
                             // Left out of the companions as the table's memo file, even though
                             // this table has no memo field. TX.NTX has another base name and
                             // T.IDX is a directory, so two names remain, capitals sorting before
                             // small letters.
                             d.add_file("firma7/T.DBT", "memo");
                             d.add_file("firma7/TX.NTX", "another table's index");
                             d.add_directory("firma7/T.IDX");
                           },
                           TableNeed::rebuild,
                           {},
                           {"T.NTX", "t.cdx"}}),
    [](const ::testing::TestParamInfo<Case>& param) {
      // Test names may hold only letters, digits and underscores, so "backup memo's name a
      // directory" becomes backup_memo_s_name_a_directory. Two descriptions that differ only in
      // punctuation would end up with the same name, which the test library does not accept.
      std::string name = param.param.what;
      for (char& ch : name) {
        // The cast is needed because isalnum is undefined for a negative char.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// The tables the repair's fuzz target starts from and a fixed walk of damage to them, laid
// out as the target lays them out: on each the form's run and --repair do what the check said
// each would.
TEST(CheckScanAgreementTest, TheRepairDoesWhatTheCheckSaidOnTheFuzzTargetsTables) {
  struct Variant {
    std::string what;
    std::string dbf;
    std::string dbt;
  };
  // Collected over the whole walk, so that the end of the test can tell whether the damage still
  // reaches every verdict; a walk that reached few of them would agree without proving much.
  std::set<TableNeed> seen;
  std::set<TableNeed> seen_mending;
  bool mended_only_by_repair = false;  // refused by the form's run, rebuilt by --repair
  for (const test_support::FuzzSeed& seed : test_support::fuzz_seed_tables()) {
    const std::string& dbf = seed.image.dbf;
    const std::string& dbt = seed.image.dbt;
    // The memo file is written for every variant, so "no memo file bytes" means a file of zero
    // length, not a missing one.
    std::vector<Variant> variants{{"as built", dbf, dbt},
                                  {"one byte more", dbf + "x", dbt},
                                  {"no memo file bytes", dbf, ""},
                                  {"memo cut in half", dbf, dbt.substr(0, dbt.size() / 2)}};
    // The cuts take one and two bytes off the end, then leave the header with a single field
    // descriptor (32 + 32 = 64 bytes), then one byte less than the header proper. A cut beyond the
    // end of a short table leaves it whole.
    for (const std::size_t cut :
         {dbf.size() - 1, dbf.size() - 2, std::size_t{64}, std::size_t{31}}) {
      variants.push_back({"cut to " + std::to_string(cut), dbf.substr(0, cut), dbt});
    }
    // The header and the first two field descriptors, each byte set to a few values.
    for (std::size_t at = 0; at < std::min<std::size_t>(dbf.size(), 96); ++at) {
      // Zero, all bits set, and one more than the byte holds: 0x43 becomes 0x44, turning a field
      // of type C into one of type D. The cast keeps bytes from 0x80 up from turning negative
      // before the addition.
      for (const int value : {0x00, 0xFF, static_cast<unsigned char>(dbf[at]) + 1}) {
        std::string changed = dbf;
        changed[at] = static_cast<char>(value);
        // A byte of 0xFF plus one is 0x100, which the stored char cuts to 0x00; the mask makes the
        // label show the value really written.
        variants.push_back(
            {"byte " + std::to_string(at) + " = " + std::to_string(value & 0xFF), changed, dbt});
      }
    }
    for (const Variant& v : variants) {
      platform::MemoryFileSystem disk;
      disk.add_file("firma7/T.DBF", v.dbf);
      disk.add_file("firma7/T.DBT", v.dbt);
      const test_support::CheckThenRepair run = test_support::check_then_repair(disk, "T.DBF");
      seen.insert(run.need);
      seen_mending.insert(run.mending_need);
      // The two sets cannot show this, as they do not say which verdicts fell on the same table;
      // the flag needs both on one variant.
      mended_only_by_repair |=
          run.need == TableNeed::refuse_damaged_header && rebuilds(run.mending_need);
      // EXPECT and not ASSERT, so one disagreement does not end the walk. The seed and the variant
      // in the message are enough to build the failing table again.
      EXPECT_TRUE(run.agrees()) << seed.name << ", " << v.what << ": the check said "
                                << static_cast<int>(run.need) << ", the repair did "
                                << static_cast<int>(run.did) << "\n"
                                << run.log << "with --repair the check said "
                                << static_cast<int>(run.mending_need) << ", the repair did "
                                << static_cast<int>(run.mending_did) << "\n"
                                << run.mending_log;
    }
  }
  // The walk reaches every verdict a table's bytes alone can give (another version byte
  // makes another program's format).
  EXPECT_EQ(seen, (std::set<TableNeed>{TableNeed::nothing, TableNeed::pass_over, TableNeed::rebuild,
                                       TableNeed::refuse_damaged_header, TableNeed::other_format}));
  // --repair mends some headers but not all, so it reaches the same five verdicts, though not
  // always on the same tables.
  EXPECT_EQ(seen_mending, seen);
  EXPECT_TRUE(mended_only_by_repair);
}

// Two tables whose names differ only in letter case: whichever the repair took first, the
// other would find its backup copy in ok. Both are refused, by the check as by the repair.
TEST(CheckScanAgreementTest, TablesSpelledTwiceAreBothRefusedBeforeAnythingIsWritten) {
  platform::MemoryFileSystem disk;
  disk.add_file("firma7/T.DBF", damaged_table());
  disk.add_file("firma7/t.dbf", damaged_table());
  // It also gives the last line of the test a directory to list: that it is still empty shows that
  // no backup copy was begun for either spelling.
  disk.add_directory("firma7/ok");  // left by an earlier run
  const CompanyFinding found = check(disk);
  ASSERT_EQ(found.findings.size(), 2u);
  for (const TableFinding& finding : found.findings) {
    EXPECT_EQ(finding.look.need, TableNeed::refuse_table_spellings) << finding.look.XARQ;
  }
  const platform::MemoryFileSystem before = disk.snapshot();

  test_support::TestContext t({.fs = &disk});
  enter_company(t);
  CHECASTRU(t.ctx, kVdir);
  // The accented letters are written as byte escapes, because the log is compared byte for byte. A
  // hex escape takes in every hex digit that follows it; the "s" and "o" after these are none, so
  // the strings need no break there.
  for (const char* line :
       {" Arquivo T.DBF: .\\firma7\\T.DBF existe em mai\xA3sculas e em min\xA3sculas,"
        " convers\xC6o n\xC6o executada",
        " Arquivo t.dbf: .\\firma7\\t.dbf existe em mai\xA3sculas e em min\xA3sculas,"
        " convers\xC6o n\xC6o executada"}) {
    // The line breaks on both sides make this match a whole line of the log and not a part of a
    // longer one.
    EXPECT_NE(t.log.bytes().find(std::string("\r\n") + line + "\r\n"), std::string::npos)
        << t.log.bytes();
  }
  EXPECT_EQ(disk.contents("firma7/T.DBF").value(), before.contents("firma7/T.DBF").value());
  EXPECT_EQ(disk.contents("firma7/t.dbf").value(), before.contents("firma7/t.dbf").value());
  EXPECT_TRUE(disk.list("firma7/ok").value().empty());
}

// The alias comes from the file's base name, and one that starts with a digit is not accepted. The
// structure is damaged too, but the table cannot be opened, so it is passed over and no rebuild is
// foretold.
TEST(CheckScanNamesTest, IllegalAliasIsTheAlertOfTheRepairRun) {
  platform::MemoryFileSystem disk;
  disk.add_file("firma7/2008VEND.DBF", damaged_table());
  const CompanyFinding found = check(disk);
  ASSERT_EQ(found.findings.size(), 1u);
  EXPECT_EQ(found.findings[0].look.need, TableNeed::pass_over);
  EXPECT_EQ(platform::texts_of(found.findings[0].alerts),
            std::vector<std::string>{"Error DBF/1010  Illegal characters in alias: 2008VEND"});
}

// The tables are added out of order, ZETA first, so the order of the findings cannot come from the
// order in which the files were made.
TEST(CheckScanNamesTest, DuplicatesCarryEveryCopyWithItsDefinitionAndTablesComeInNameOrder) {
  platform::MemoryFileSystem disk;
  disk.add_file("firma7/ZETA.DBF", damaged_table());
  disk.add_file("firma7/ALFA.DBF", damaged_table());
  disk.add_file("firma7/MEIO.DBF", clean_table().build().dbf);
  const CompanyFinding found = check(disk);
  EXPECT_EQ(found.tables, 3);
  ASSERT_EQ(found.findings.size(), 3u);
  EXPECT_EQ(found.findings[0].look.XARQ, "ALFA.DBF");
  EXPECT_EQ(found.findings[1].look.XARQ, "MEIO.DBF");
  // A table with nothing to do still has its finding and still counts among the three, only
  // without duplicates.
  EXPECT_EQ(found.findings[1].look.need, TableNeed::nothing);
  EXPECT_TRUE(found.findings[1].duplicates.empty());
  EXPECT_EQ(found.findings[2].look.XARQ, "ZETA.DBF");
  const auto& names = found.findings[0].duplicates;
  ASSERT_EQ(names.size(), 2u);
  // NOME stands before CIDADE, so the names are not sorted by letter as the tables are.
  EXPECT_EQ(names[0].name, "NOME");
  ASSERT_EQ(names[0].copies.size(), 3u);
  // Index 1 is the second copy, while the position counts from 1: position 4 is the structure's
  // element 3. The definition goes with each copy because copies of one name may differ in type or
  // length.
  EXPECT_EQ(names[0].copies[1].position, 4);
  EXPECT_EQ(names[0].copies[1].field, (platform::FIELD_DEF{"NOME", "C", 30, 0}));
  EXPECT_EQ(names[1].name, "CIDADE");
  EXPECT_EQ(names[1].copies[1].position, 6);
  EXPECT_EQ(names[1].copies[1].field.length, 25);
}

// The only directory on the disk belongs to another company. The empty path is how a caller tells
// a missing company from one that exists but holds no tables, since both count 0.
TEST(CheckScanNamesTest, MissingCompanyDirectoryHasNoPath) {
  platform::MemoryFileSystem disk;
  disk.add_file("firma8/T.DBF", damaged_table());
  const CompanyFinding found = check(disk);
  EXPECT_TRUE(found.directory.empty());
  EXPECT_EQ(found.tables, 0);
}

TEST(CheckScanCompanyTest, CompanyHeldByAnotherRunIsInUseAndTheCheckHoldsNoLock) {
  platform::MemoryFileSystem disk;
  disk.add_file("firma7/T.DBF", damaged_table());
  // The lock is on the company directory, not on a table, so the scan ends before any table is
  // listed or looked at.
  ASSERT_TRUE(disk.hold_lock("firma7"));
  CompanyFinding found = check(disk);
  EXPECT_TRUE(found.in_use);
  EXPECT_TRUE(found.findings.empty());

  ASSERT_TRUE(disk.release_lock("firma7"));
  found = check(disk);
  EXPECT_FALSE(found.in_use);
  ASSERT_EQ(found.findings.size(), 1u);
  // Taking the lock succeeds only if the check that has just returned no longer holds it.
  EXPECT_TRUE(disk.lock_directory("firma7"));  // let go: a repair starting now is not kept out
}

// The check's read-only disk, counting its directory listings.
class CountedListings final : public platform::ReadOnlyFileSystem {
 public:
  using ReadOnlyFileSystem::ReadOnlyFileSystem;
  // Every listing is counted before it is passed on, of whatever directory and whether or not it
  // succeeds.
  platform::Result<std::vector<platform::DirEntry>> list(const std::string& directory) override {
    ++listings;
    return ReadOnlyFileSystem::list(directory);
  }
  int listings = 0;
};

// Each damaged table's companions, in any letter case, and none of another table's, from
// as many listings of the company for three damaged tables as for one.
TEST(CheckScanCompanyTest, CompanionsOfEveryTableComeFromListingsThatDoNotGrowWithTheTables) {
  // The same disk is built with one damaged table or with three, so any listing made for each
  // table would show as a difference between the two counts.
  const auto companions_and_listings = [](bool three) {
    platform::MemoryFileSystem disk;
    disk.add_file("firma7/T.DBF", damaged_table());
    disk.add_file("firma7/T.NTX", "index");
    disk.add_file("firma7/t.cdx", "index");
    disk.add_file("firma7/T.DBT", "memo");
    // Without a dot in its name this file is no companion, although its whole name equals the
    // table's base name.
    disk.add_file("firma7/T", "no extension");
    disk.add_file("firma7/TX.NTX", "no table's index");
    disk.add_file("firma7/LIMPA.DBF", clean_table().build().dbf);
    disk.add_file("firma7/LIMPA.NTX", "a clean table's index");
    if (three) {
      disk.add_file("firma7/T2.DBF", damaged_table());
      disk.add_file("firma7/t2.ntx", "index");
      disk.add_directory("firma7/T2.IDX");
      disk.add_file("firma7/zeta.dbf", damaged_table());
      disk.add_file("firma7/ZETA.NTX", "index");
      disk.add_file("firma7/ZETA.DBT", "memo");
    }
    // The same counting disk goes to the engine and to the scan, so listings made by either are
    // counted.
    CountedListings counted(disk);
    platform::NotingErrorHandler alerts;
    platform::VirtualClock clock;
    platform::TableEngine tables(counted, alerts, clock, platform::TableAccess::read_only);
    // The engine resolves the table names against these, so they must name the company directory,
    // without the trailing backslash.
    tables.set_default_directory(".\\firma7");
    tables.set_search_path(".\\firma7");
    const CompanyFinding found = check_company(counted, tables, alerts, kVdir);
    std::map<std::string, std::vector<std::string>> companions;
    for (const TableFinding& table : found.findings) companions[table.look.XARQ] = table.companions;
    return std::pair(companions, counted.listings);
  };
  const auto [one, listings_for_one] = companions_and_listings(false);
  // A clean table has none: it is not rebuilt.
  EXPECT_EQ(one, (std::map<std::string, std::vector<std::string>>{{"LIMPA.DBF", {}},
                                                                  {"T.DBF", {"T.NTX", "t.cdx"}}}));
  const auto [three, listings_for_three] = companions_and_listings(true);
  // T2's index does not turn up under T, as base names are compared whole, and the table zeta.dbf
  // finds ZETA.NTX across letter cases. The directory T2.IDX and the memo files are left out.
  EXPECT_EQ(three, (std::map<std::string, std::vector<std::string>>{{"LIMPA.DBF", {}},
                                                                    {"T.DBF", {"T.NTX", "t.cdx"}},
                                                                    {"T2.DBF", {"t2.ntx"}},
                                                                    {"zeta.dbf", {"ZETA.NTX"}}}));
  // The two counts are compared with each other and not with a fixed number, so the scan may list
  // for other purposes as long as that does not grow with the tables.
  EXPECT_EQ(listings_for_three, listings_for_one);
}

TEST(CheckScanCompanyTest, CompanyThatMayNotBeReadGivesTheRepairsAlert) {
  using Refusal = platform::FaultyFileSystem::Refusal;
  // The directory can fail as its listing is asked for or as its entries are read. Both must end
  // in the same alert and not in a company that seems to have no tables.
  for (const Refusal refusal : {Refusal::listing, Refusal::entries}) {
    platform::MemoryFileSystem disk;
    disk.add_file("firma7/T.DBF", damaged_table());
    platform::FaultyFileSystem faulty(disk);
    faulty.refuse("firma7", refusal);
    platform::NotingErrorHandler alerts;
    platform::VirtualClock clock;
    // No table is opened on this path, so the engine can do without its default directory and
    // search path.
    platform::TableEngine tables(faulty, alerts, clock, platform::TableAccess::read_only);
    const CompanyFinding found = check_company(faulty, tables, alerts, kVdir);
    // The alert names the pattern *.DBF and not a table, because the failure comes before any
    // table name is known.
    EXPECT_EQ(
        platform::texts_of(found.alerts),
        std::vector<std::string>{"Error DBF/1001  Open error: .\\firma7\\*.DBF (DOS Error " +
                                 std::to_string(platform::FaultyFileSystem::kAccessDenied) + ")"});
    // The scan returns before it sets the count, so a listing that failed part way leaves no
    // partial number behind.
    EXPECT_EQ(found.tables, 0);
    EXPECT_EQ(faulty.mutating_calls(), 0u);
  }
}

}  // namespace
}  // namespace campofix::repair
