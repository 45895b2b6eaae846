// What the disk around a table can do to a conversion: entries planted under the names it
// works with, a backup directory that is a link, a company another run holds or that may
// not be read, owners and modes, another program's writes while the rebuild runs, and a
// listed name holding "\".
#include <gtest/gtest.h>

#include "platform/errors/engine_error.h"
#include "repair/scan.h"
#include "testing/faulty_file_system.h"
#include "testing/repair_fixture.h"
#include "testing/scripted_errors.h"

namespace campofix::repair {
namespace {

using platform::FileInfo;
using platform::FileKind;
using platform::Links;

// Runs CHECASTRU over a company directory, firma7, on an in-memory disk and checks what it leaves
// behind. Each test first sets the scene, such as a planted link, a held lock or a refused
// listing, then makes the run and compares file bytes, directory entries and log lines with what
// was there before. Most start from Company, whose table has a repeated field name and is
// therefore converted when nothing stands in the way. Two tests hook the disk's changes to look at
// files while the run is still at work, and unhook before they check.
const std::string kNotConverted = " convers\xC6o n\xC6o executada";

// NOME and nome differ only in case, which makes them a repeated name and the table one to
// rebuild. Each record fills just one of the two, and the memo field gives the table a second file
// to back up.
test_support::DbfImage damaged() {
  test_support::DbfBuilder b;
  b.field("NOME", 'C', 8).field("OBS", 'M', 10).field("nome", 'C', 8);
  return b.record({"", "memo one", "ANA"}).record({"BIA", "memo two", ""}).build();
}

// Holds the table as it was written beside the disk it was written to, so that a test can tell a
// refused conversion from a finished one. With the flag false, firma7/ok is left for the run to
// make.
struct Company {
  explicit Company(bool with_backup_directory = true) : image(damaged()) {
    enter_company(t);
    if (with_backup_directory) t.memory.add_directory("firma7/ok");
    put_table(t, "CLIENTES.DBF", image, "CLIENTES.DBT");
  }
  bool has_line(const std::string& line) const {
    // The line breaks on both sides make this match a whole line, so a message with more text
    // before or after it does not count.
    return t.log.bytes().find("\r\n" + line + "\r\n") != std::string::npos;
  }
  // Compares bytes only; owner, mode and times are not looked at. Tests also use its opposite as
  // the sign that the conversion took place.
  bool untouched() const {
    return t.file("firma7/CLIENTES.DBF") == image.dbf && t.file("firma7/CLIENTES.DBT") == image.dbt;
  }

  test_support::DbfImage image;
  test_support::TestContext t;
};

TEST(DiskSafetyTest, EntryPlantedUnderATemporaryNameIsLeftAloneAndTheTableNotConverted) {
  struct Case {
    const char* at;       // host path
    const char* link_to;  // nullptr: a directory is planted
    const char* shown;
  };
  // The links lead to a file that exists, where writing through would overwrite it, and to one
  // that does not, where writing through would create it. The spellings in other cases must be
  // caught too, and the log shows the name as it stands on the disk.
  const Case cases[] = {
      {"firma7/ok/~campofix-backup.tmp", "elsewhere/victim", ".\\firma7\\ok\\~campofix-backup.tmp"},
      {"firma7/~campofix-backup.tmp", "elsewhere/victim", ".\\firma7\\~campofix-backup.tmp"},
      {"firma7/~campofix-rebuild.tmp", "elsewhere/made", ".\\firma7\\~campofix-rebuild.tmp"},
      {"firma7/~CAMPOFIX-REBUILD.TMP", "elsewhere/made", ".\\firma7\\~CAMPOFIX-REBUILD.TMP"},
      {"firma7/ok/~Campofix-Backup.tmp", nullptr, ".\\firma7\\ok\\~Campofix-Backup.tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    Company company;
    // Put there for every case, so that the check on its bytes below holds for the cases that do
    // not link to it as well.
    company.t.put_file("elsewhere/victim", "not yours");
    if (c.link_to != nullptr) {
      company.t.memory.add_link(c.at, c.link_to);
    } else {
      company.t.memory.add_directory(c.at);
    }

    CHECASTRU(company.t.ctx, kVdir);

    EXPECT_TRUE(company.has_line(std::string(" Arquivo CLIENTES.DBF: ") + c.shown +
                                 " n\xC6o \x82 um arquivo comum," + kNotConverted))
        << company.t.log.bytes();
    EXPECT_TRUE(company.untouched());
    EXPECT_EQ(company.t.file("elsewhere/victim"), "not yours");
    EXPECT_EQ(company.t.memory.kind("elsewhere/made"), FileKind::none);
    // Looked at without following, since the planted entry itself must still be there, neither
    // replaced nor removed.
    EXPECT_EQ(company.t.memory.info(c.at, Links::not_followed).value().kind,
              c.link_to != nullptr ? FileKind::link : FileKind::directory);
    // The refusal comes before a backup gets its final name, even when only the rebuild's work
    // name in firma7 is taken.
    EXPECT_EQ(company.t.memory.kind("firma7/ok/CLIENTES.DBF"), FileKind::none);
  }
}

// The memo file's work name is the mend's: a link planted there refuses a table whose memo file
// --repair would mend, and no other.
TEST(DiskSafetyTest, ALinkUnderTheMemoFilesWorkNameRefusesItsMend) {
  for (const bool memo_mend : {false, true}) {
    SCOPED_TRACE(memo_mend);
    Company company;
    company.t.put_file("elsewhere/victim", "not yours");
    company.t.memory.add_link("firma7/~campofix-memo.tmp", "elsewhere/victim");
    if (memo_mend) {
      // The image is changed along with the file on disk, so that untouched compares with the
      // table as the run found it. In the other round the memo file needs no mend.
      company.image.dbt[0] = 1;  // the next free block inside the used blocks
      company.t.put_file("firma7/CLIENTES.DBT", company.image.dbt);
    }

    // The last argument turns on --repair, without which the memo file would not be mended and its
    // work name would not matter.
    CHECASTRU(company.t.ctx, kVdir, nullptr, nullptr, true);

    // With a mend due the whole table is refused, not just its memo file. Without one the link is
    // no obstacle and the table is converted.
    EXPECT_EQ(company.untouched(), memo_mend);
    EXPECT_EQ(
        company.has_line(
            " Arquivo CLIENTES.DBF: .\\firma7\\~campofix-memo.tmp n\xC6o \x82 um arquivo comum," +
            kNotConverted),
        memo_mend)
        << company.t.log.bytes();
    EXPECT_EQ(company.t.file("elsewhere/victim"), "not yours");
    EXPECT_EQ(company.t.memory.info("firma7/~campofix-memo.tmp", Links::not_followed).value().kind,
              FileKind::link);
  }
}

TEST(DiskSafetyTest, BackupDirectoryThatIsALinkTakesNoCopy) {
  test_support::TestContext t;
  enter_company(t);
  put_table(t, "CLIENTES.DBF", damaged(), "CLIENTES.DBT");
  t.memory.add_directory("elsewhere");
  t.memory.add_link("firma7/ok", "elsewhere");

  CHECASTRU(t.ctx, kVdir);

  EXPECT_NE(
      t.log.bytes().find("\r\n Arquivo CLIENTES.DBF: .\\firma7\\ok n\xC6o \x82 um diretorio," +
                         kNotConverted + "\r\n"),
      std::string::npos)
      << t.log.bytes();
  // An empty listing shows that neither a backup nor a work file was written through the link.
  EXPECT_TRUE(t.memory.list("elsewhere").value().empty());
  EXPECT_EQ(t.file("firma7/CLIENTES.DBF"), damaged().dbf);
}

TEST(DiskSafetyTest, CompanyHeldByAnotherRunIsPassedOverUntouched) {
  Company company;
  // A plain file under a work name does not stop a run, as the second run below shows, so here it
  // is the lock alone that protects it.
  company.t.put_file("firma7/~campofix-rebuild.tmp", "another run's work");
  ASSERT_TRUE(company.t.memory.hold_lock("firma7"));

  CHECASTRU(company.t.ctx, kVdir);

  // The whole log is compared: a held company gets this one message, with no heading and no count
  // of files.
  EXPECT_EQ(company.t.log.lines(),
            (std::vector<std::string>{
                "", " Diretorio .\\firma7\\ em uso por outra execu\x87\xC6o," + kNotConverted}));
  EXPECT_TRUE(company.untouched());
  EXPECT_EQ(company.t.file("firma7/~campofix-rebuild.tmp"), "another run's work");

  // The same company is converted once the lock is gone, and the work file left under the
  // rebuild's name is gone afterwards too.
  ASSERT_TRUE(company.t.memory.release_lock("firma7"));
  CHECASTRU(company.t.ctx, kVdir);
  EXPECT_FALSE(company.untouched());
  EXPECT_EQ(company.t.memory.kind("firma7/~campofix-rebuild.tmp"), FileKind::none);
}

TEST(DiskSafetyTest, CompanyThatMayNotBeReadRaisesTheOpenErrorAndIsPassedOver) {
  using Refusal = platform::FaultyFileSystem::Refusal;
  // One refusal denies the listing of the directory and the other its entries; both must end in
  // the same error and the same log.
  for (const Refusal refusal : {Refusal::listing, Refusal::entries}) {
    SCOPED_TRACE(refusal == Refusal::listing ? "not listable" : "not searchable");
    platform::MemoryFileSystem memory;
    // The table is put on the disk beneath the faulty one, which the run then sees only through
    // the refusal.
    put_table(memory, "CLIENTES.DBF", damaged(), "CLIENTES.DBT");
    platform::FaultyFileSystem faulty(memory);
    faulty.refuse("firma7", refusal);
    test_support::ScriptedErrors errors;
    // Just one answer is scripted, so the first error is retried and the second falls to Default,
    // which makes the two errors counted below.
    errors.answer(test_support::ScriptedErrors::Answer::retry);
    test_support::TestContext t{{.fs = &faulty, .errors = &errors}};
    enter_company(t);

    CHECASTRU(t.ctx, kVdir);

    ASSERT_EQ(errors.seen().size(), 2u);  // Retry looks again, Default gives up
    for (const platform::EngineError& e : errors.seen()) {
      EXPECT_EQ(e.message(), "Error DBF/1001  Open error: .\\firma7\\*.DBF");
      EXPECT_EQ(e.os_code, platform::FaultyFileSystem::kAccessDenied);
      EXPECT_TRUE(e.can_retry && e.can_default);
    }
    // The run does not stop at the refused company: it still writes its counts, with no file found
    // and none converted.
    EXPECT_EQ(t.log.lines(),
              (std::vector<std::string>{
                  "", "Verificando estrutura dos arquivos", "",
                  " Diretorio .\\firma7\\ sem permiss\xC6o de acesso," + kNotConverted,
                  "Existem     0 arquivos", "", "", "Arquivos convertidos          0", ""}));
  }
}

// As cp -p, the access list (a POSIX ACL) too: the rebuilt file and the copies are the
// running user's own when they get it, so it is kept even where the owner is not.
TEST(DiskSafetyTest, RebuiltFilesTakeTheOriginalsOwnerAndTheBackupKeepsEverything) {
  struct Case {
    const char* what;
    std::uint32_t user;  // the running user, of group 100
    bool owner_kept;
  };
  const Case cases[] = {{"as root", 0, true}, {"as another user of the group", 1001, false}};
  // In order: kind, owner, group, mode and time of change in nanoseconds. The group is the running
  // user's in both cases, so only the owner can be lost.
  const FileInfo original{FileKind::file, 1000, 100, 0640, 1600000000123456789};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Company company;
    platform::MemoryFileSystem& disk = company.t.memory;
    const std::string acl = "user 1002: read";  // the memory disk keeps any bytes
    for (const char* f : {"firma7/CLIENTES.DBF", "firma7/CLIENTES.DBT"}) {
      ASSERT_TRUE(disk.set_info(f, original));
      ASSERT_TRUE(disk.set_access_list(f, acl));
    }
    disk.set_running_user(c.user, 100);

    CHECASTRU(company.t.ctx, kVdir);

    ASSERT_FALSE(company.untouched());
    // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
    // of "es" is one.
    const std::string lost =
        " Arquivo CLIENTES.DBF: dono, grupo ou permiss\xE4"
        "es n\xC6o mantidos";
    EXPECT_EQ(company.has_line(lost), !c.owner_kept) << company.t.log.bytes();
    // The warning must stand directly before the line that reports the conversion. When the owner
    // is kept, only that line is looked for.
    EXPECT_NE(company.t.log.bytes().find(c.owner_kept ? "\r\n Arquivo convertido"
                                                      : lost + "\r\n Arquivo convertido"),
              std::string::npos);
    const FileInfo rebuilt = disk.info("firma7/CLIENTES.DBF", Links::follow).value();
    EXPECT_EQ(rebuilt.owner, c.owner_kept ? 1000u : c.user);
    EXPECT_EQ(rebuilt.group, 100u);
    EXPECT_EQ(rebuilt.mode, 0640u);
    // Holds in both cases, also where the file ends up with another owner.
    EXPECT_EQ(disk.access_list("firma7/CLIENTES.DBF").value(), acl);
    // The memo file is not replaced: it is the original, whoever runs the repair.
    const FileInfo memo = disk.info("firma7/CLIENTES.DBT", Links::follow).value();
    EXPECT_EQ(memo.owner, 1000u);
    EXPECT_EQ(memo.mode, 0640u);
    for (const char* f : {"firma7/ok/CLIENTES.DBF", "firma7/ok/CLIENTES.DBT"}) {
      const FileInfo backup = disk.info(f, Links::follow).value();
      EXPECT_EQ(backup.owner, c.owner_kept ? 1000u : c.user) << f;
      EXPECT_EQ(backup.group, 100u) << f;
      EXPECT_EQ(backup.mode, 0640u) << f;
      // The backups must carry the original's time of change; for the rebuilt table no time is
      // checked.
      EXPECT_EQ(backup.modified_ns, original.modified_ns) << f;
      EXPECT_EQ(disk.access_list(f).value(), acl) << f;
    }
  }
}

// No one else may read a table through the conversion's work files: each is the running
// user's alone until it holds the whole copy or the whole rebuild, and only then takes the
// table's mode. The backup directory made for it is no wider than the company directory.
TEST(DiskSafetyTest, WorkFilesAreTheOwnersAloneUntilCompleteAndOkIsNoWiderThanTheCompany) {
  struct Case {
    std::uint32_t company_mode;
    std::uint32_t ok_mode;  // the memory disk's umask is 022
  };
  // The mode of ok is the company's with the umask's bits taken away: 0777 without 022 is 0755,
  // while 0750 and 0700 have none of those bits and stay as they are.
  for (const Case& c : {Case{0700, 0700}, Case{0750, 0750}, Case{0777, 0755}}) {
    SCOPED_TRACE(c.company_mode);
    Company company(false);
    platform::MemoryFileSystem& disk = company.t.memory;
    ASSERT_TRUE(disk.set_info("firma7", {FileKind::directory, 0, 0, c.company_mode, 0}));
    const FileInfo original{FileKind::file, 0, 0, 0644, 1600000000123456789};
    for (const char* f : {"firma7/CLIENTES.DBF", "firma7/CLIENTES.DBT"}) {
      ASSERT_TRUE(disk.set_info(f, original));
    }
    struct Seen {
      std::string path;
      std::uint32_t mode;
      std::string bytes;
    };
    std::vector<Seen> seen;
    const char* temporaries[] = {"firma7/ok/~campofix-backup.tmp", "firma7/~campofix-rebuild.tmp"};
    // Called after each change to the disk, this records the mode and bytes of whichever work
    // files exist at that moment, so states that last only between two steps are seen too.
    disk.set_after_mutation([&] {
      for (const char* f : temporaries) {
        auto info = disk.info(f, Links::not_followed);
        if (info) seen.push_back({f, info.value().mode, disk.contents(f).value()});
      }
    });

    CHECASTRU(company.t.ctx, kVdir);
    // The hook refers to local variables, and the reads below are not to be recorded.
    disk.set_after_mutation(nullptr);

    ASSERT_FALSE(company.untouched());
    EXPECT_EQ(disk.info("firma7/ok", Links::follow).value().mode, c.ok_mode);
    const std::string rebuilt = company.t.file("firma7/CLIENTES.DBF");
    int complete = 0;
    for (const Seen& s : seen) {
      if (s.mode == 0600) continue;
      // A backup's work file may hold either original and the rebuild's the finished table; a part
      // of one under a wider mode fails.
      const bool whole =
          s.bytes == company.image.dbf || s.bytes == company.image.dbt || s.bytes == rebuilt;
      EXPECT_TRUE(whole) << s.path << " readable as " << std::oct << s.mode << " with "
                         << s.bytes.size() << " bytes";
      ++complete;
    }
    // Without these two counts the loop would pass if the hook had seen no work file, or none
    // after its mode was widened.
    EXPECT_GT(seen.size(), 10u);
    EXPECT_GT(complete, 0);
  }
}

TEST(DiskSafetyTest, OriginalStaysLockedFromTheScanUntilItIsReplaced) {
  Company company;
  platform::MemoryFileSystem& disk = company.t.memory;
  int moments = 0;
  int unlocked = 0;
  disk.set_after_mutation([&] {
    for (const char* f : {"firma7/CLIENTES.DBF", "firma7/CLIENTES.DBT"}) {
      auto bytes = disk.contents(f);
      const bool original =
          bytes && bytes.value() == (f[14] == 'F' ? company.image.dbf : company.image.dbt);
      if (!original) continue;
      ++moments;
      // A locked open that succeeds means the run was not holding the file at that moment.
      if (disk.open(f, platform::OpenMode::read_write_locked)) ++unlocked;
    }
  });

  CHECASTRU(company.t.ctx, kVdir);
  disk.set_after_mutation(nullptr);

  EXPECT_FALSE(company.untouched());
  // Guards against a pass in which hardly any moment was looked at, since zero unlocked would then
  // prove nothing.
  EXPECT_GT(moments, 10);
  EXPECT_EQ(unlocked, 0);
}

TEST(DiskSafetyTest, ListedNameWithABackslashNeverReachesAnotherFile) {
  test_support::ScriptedErrors errors;
  test_support::TestContext t{{.errors = &errors}};
  enter_company(t);
  const test_support::DbfImage listed = damaged();
  // Its contents differ from the listed table's. It lies where the listed name would lead if its
  // backslash were taken for a directory separator.
  const test_support::DbfImage other = clientes().record({"9"}).build();
  put_table(t, "a\\bb.DBF", listed, "a\\bb.DBT");
  t.put_file("a/bb.DBF", other.dbf);

  CHECASTRU(t.ctx, kVdir);

  // Its base name is no alias, so the engine refuses to open it under one.
  ASSERT_EQ(errors.seen().size(), 1u);
  EXPECT_EQ(errors.seen()[0].sub_code, platform::kIllegalAlias);
  EXPECT_EQ(t.file("firma7/a\\bb.DBF"), listed.dbf);
  EXPECT_EQ(t.file("a/bb.DBF"), other.dbf);
  // No backup directory was made in either place, so the refusal came before anything was prepared
  // for a conversion.
  EXPECT_EQ(t.memory.kind("firma7/ok"), FileKind::none);
  EXPECT_EQ(t.memory.kind("a/ok"), FileKind::none);
}

}  // namespace
}  // namespace campofix::repair
