// Each failure of the backup and the replacement, on a disk that fails one call: the line
// of that step, the table as it was, and the scan going on with the next table.
#include <gtest/gtest.h>

#include "repair/scan.h"
#include "testing/faulty_file_system.h"
#include "testing/repair_fixture.h"
#include "testing/scripted_errors.h"

namespace campofix::repair {
namespace {

using platform::FaultyFileSystem;
using platform::FileKind;

test_support::DbfImage damaged(bool with_memo) {
  test_support::DbfBuilder b;
  b.field("NOME", 'C', 8).field("OBS", with_memo ? 'M' : 'C', 10).field("nome", 'C', 8);
  return b.record({"", "memo one", "ANA"}).record({"BIA", std::string(600, 'z'), ""}).build();
}

std::string on_disk(const platform::MemoryFileSystem& disk, const std::string& path) {
  auto bytes = disk.contents(path);
  return bytes ? bytes.value() : std::string("(missing)");
}

struct FaultyCompany {
  explicit FaultyCompany(bool with_memo) : image(damaged(with_memo)) {
    enter_company(t);
    memory.add_directory("firma7/ok");
    put_table(memory, "CLIENTES.DBF", image, with_memo ? "CLIENTES.DBT" : "");
  }
  // Mutating calls a fault-free conversion of CLIENTES.DBF alone makes.
  static std::uint64_t calls_of_one_conversion(bool with_memo) {
    FaultyCompany dry(with_memo);
    CHECASTRU(dry.t.ctx, kVdir);
    return dry.faulty.mutating_calls();
  }
  void add_second_table() { put_table(memory, "ZETA.DBF", clientes().record({"9"}).build()); }

  test_support::DbfImage image;
  platform::MemoryFileSystem memory;
  FaultyFileSystem faulty{memory};
  test_support::ScriptedErrors errors;
  test_support::TestContext t{{.fs = &faulty, .errors = &errors}};
};

TEST(RebuildFaultTest, FailedBackupCopyLeavesTheTableAndNoPartialCopy) {
  for (const bool with_memo : {false, true}) {
    FaultyCompany c(with_memo);
    c.add_second_table();
    c.faulty.fail_at(1);  // the first write of the backup copy: the disk is full

    CHECASTRU(c.t.ctx, kVdir);

    const std::string failed = std::string("\r\nerro na copia do arquivo .\\firma7\\OK\\") +
                               (with_memo ? "CLIENTES.DBT" : "CLIENTES.DBF") + "\r\n";
    EXPECT_NE(c.t.log.bytes().find(failed), std::string::npos) << c.t.log.bytes();
    EXPECT_EQ(on_disk(c.memory, "firma7/CLIENTES.DBF"), c.image.dbf);
    EXPECT_EQ(c.memory.kind("firma7/ok/CLIENTES.DBF"), FileKind::none);
    EXPECT_EQ(c.memory.kind("firma7/ok/CLIENTES.DBT"), FileKind::none);
    EXPECT_EQ(c.memory.kind("firma7/ok/~campofix-backup.tmp"), FileKind::none);
    EXPECT_NE(c.t.log.bytes().find("Arquivo:ZETA.DBF"), std::string::npos);
    EXPECT_NE(c.t.log.bytes().find("Arquivos convertidos          1"), std::string::npos);
  }
}

// The file system's quick copy leaves a short or empty backup and calls it whole: the check
// finds it, the copy is made again by reads and writes, and the table is converted with a
// backup that is the original byte for byte.
TEST(RebuildFaultTest, AQuickCopyThatCameOutShortIsMadeAgainBeforeTheTableIsTouched) {
  for (const auto copies :
       {FaultyFileSystem::Copies::short_copy, FaultyFileSystem::Copies::empty_copy}) {
    for (const bool with_memo : {false, true}) {
      FaultyCompany c(with_memo);
      c.faulty.make_copies(copies);

      CHECASTRU(c.t.ctx, kVdir);

      EXPECT_NE(c.t.log.bytes().find("Arquivo:CLIENTES.DBF"), std::string::npos) << c.t.log.bytes();
      EXPECT_EQ(on_disk(c.memory, "firma7/ok/CLIENTES.DBF"), c.image.dbf);
      EXPECT_NE(on_disk(c.memory, "firma7/CLIENTES.DBF"), c.image.dbf);
      if (with_memo) {
        EXPECT_EQ(on_disk(c.memory, "firma7/ok/CLIENTES.DBT"), c.image.dbt);
      }
    }
  }
}

TEST(RebuildFaultTest, FailedDirectoryCreationIsReportedAsCreatedThenAsFailedCopy) {
  platform::MemoryFileSystem memory;
  FaultyFileSystem faulty{memory};
  test_support::ScriptedErrors errors;
  test_support::TestContext t{{.fs = &faulty, .errors = &errors}};
  enter_company(t);
  const auto image = clientes().record({"1"}).build();
  put_table(memory, "CLIENTES.DBF", image);
  faulty.fail_at(1);  // the directory creation

  CHECASTRU(t.ctx, kVdir);

  EXPECT_NE(t.log.bytes().find("\r\n\r\n Foi criado um diretorio .\\firma7\\ok\r\n para os arquivos"
                               " com erro de estrutura serem copiados\r\n \r\nerro na copia do"
                               " arquivo .\\firma7\\OK\\CLIENTES.DBF\r\n"),
            std::string::npos)
      << t.log.bytes();
  EXPECT_EQ(on_disk(memory, "firma7/CLIENTES.DBF"), image.dbf);
  EXPECT_EQ(memory.kind("firma7/ok"), FileKind::none);
}

TEST(RebuildFaultTest, FailedReplacementWritesTheEraseLineAndKeepsTheOriginal) {
  for (const bool with_memo : {false, true}) {
    // The conversion ends with the rename of the table and the sync of its directory, with
    // a memo too: the memo file is not replaced.
    const std::uint64_t table_rename = FaultyCompany::calls_of_one_conversion(with_memo) - 1;
    FaultyCompany c(with_memo);
    c.add_second_table();
    c.faulty.fail_at(table_rename);

    CHECASTRU(c.t.ctx, kVdir);

    EXPECT_NE(c.t.log.bytes().find("\r\nErro na exclus\xC6o do arquivo CLIENTES.DBF\r\n"),
              std::string::npos)
        << c.t.log.bytes();
    EXPECT_EQ(c.t.log.bytes().find("Arquivo:CLIENTES.DBF"), std::string::npos);
    EXPECT_EQ(on_disk(c.memory, "firma7/CLIENTES.DBF"), c.image.dbf);
    EXPECT_EQ(on_disk(c.memory, "firma7/ok/CLIENTES.DBF"), c.image.dbf);
    if (with_memo) {
      EXPECT_EQ(on_disk(c.memory, "firma7/CLIENTES.DBT"), c.image.dbt);
      EXPECT_EQ(on_disk(c.memory, "firma7/ok/CLIENTES.DBT"), c.image.dbt);
    }
    EXPECT_EQ(c.memory.kind("firma7/~campofix-rebuild.tmp"), FileKind::none);
    EXPECT_EQ(c.memory.kind("firma7/~campofix-rebuild.dbt"), FileKind::none);
    EXPECT_NE(c.t.log.bytes().find("Arquivo:ZETA.DBF"), std::string::npos);
  }
}

}  // namespace
}  // namespace campofix::repair
