// What the restore leaves alone, it says, and counts in its status: a copy in ok that is a
// link or no plain file, a working name held by a link, a company directory that is a link
// or that cannot be locked (0311); and a table put back whose directory's flush failed after
// the rename stays in place, said not to be durable yet.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "platform/program_exit.h"
#include "testing/dbf_builder.h"
#include "testing/faulty_file_system.h"
#include "testing/memory_file_system.h"
#include "testing/shown_paths.h"

namespace campofix::driver {
namespace {

using platform::exit_status::kCouldNotLook;
using platform::exit_status::kLeftDamaged;
using platform::exit_status::kRepaired;
using test_support::as_shown;

std::string damaged() {
  test_support::DbfBuilder table;
  table.field("NOME", 'C', 10).field("NOME", 'C', 12).record({"ANA", "BEA"}).record({"", "CIA"});
  return table.build().dbf;
}

class RestoreRefusalTest : public ::testing::Test {
 protected:
  RestoreRefusalTest() {
    disk_.add_file("firma1/CLIENTES.DBF", original_);
    std::string ignored;
    EXPECT_EQ(run(disk_, {"--repair", "--yes", "--first", "1", "--last", "1"}, ignored), kRepaired);
    rebuilt_ = disk_.contents("firma1/CLIENTES.DBF").value();
  }

  int run(platform::FileSystem& fs, std::vector<const char*> words, std::string& out) {
    words.insert(words.begin(), "campofix");
    std::ostringstream text, err;
    const int status = run_command(parse_options(static_cast<int>(words.size()), words.data()), fs,
                                   clock_, text, err, {});
    out = text.str();
    return status;
  }
  int restore(platform::FileSystem& fs, std::string& out) {
    return run(fs, {"--restore", "--first", "1", "--last", "1"}, out);
  }

  std::string table() { return disk_.contents("firma1/CLIENTES.DBF").value(); }

  platform::MemoryFileSystem disk_;
  platform::VirtualClock clock_;
  std::string original_ = damaged();
  std::string rebuilt_;
};

TEST_F(RestoreRefusalTest, ACopyInOkThatIsNoPlainFileIsPassedOverWithItsLine) {
  ASSERT_TRUE(disk_.move_entry("firma1/ok/CLIENTES.DBF", "elsewhere.DBF"));
  disk_.add_link("firma1/ok/CLIENTES.DBF", "elsewhere.DBF");
  disk_.add_directory("firma1/ok/VENDAS.DBF");
  std::string out;
  EXPECT_EQ(restore(disk_, out), kCouldNotLook);
  EXPECT_NE(out.find("firma1: 2 cópias em ok\n"), std::string::npos) << out;
  EXPECT_NE(out.find(as_shown("firma1/CLIENTES.DBF: ignorada, a cópia em ok é um link\n")),
            std::string::npos)
      << out;
  EXPECT_NE(
      out.find(as_shown("firma1/VENDAS.DBF: ignorada, a cópia em ok não é um arquivo comum\n")),
      std::string::npos)
      << out;
  EXPECT_EQ(table(), rebuilt_);
  // Named by path, the same.
  EXPECT_EQ(run(disk_, {"--restore", "firma1/CLIENTES.DBF"}, out), kCouldNotLook);
  EXPECT_NE(out.find(as_shown("firma1/CLIENTES.DBF: ignorada, a cópia em ok é um link\n")),
            std::string::npos)
      << out;
}

TEST_F(RestoreRefusalTest, ALinkUnderAWorkingNameRefusesTheRestoreAndIsNamed) {
  disk_.add_file("elsewhere/victim", "not yours");
  disk_.add_link("firma1/ok/~campofix-backup.tmp", "elsewhere/victim");
  std::string out;
  EXPECT_EQ(restore(disk_, out), kLeftDamaged);
  EXPECT_NE(
      out.find(as_shown("firma1/CLIENTES.DBF: recusada, nome de trabalho ocupado por algo que "
                        "não é arquivo comum: ok/~campofix-backup.tmp\n")),
      std::string::npos)
      << out;
  EXPECT_EQ(table(), rebuilt_);
  EXPECT_EQ(disk_.contents("elsewhere/victim").value(), "not yours");
}

TEST_F(RestoreRefusalTest, ACompanyDirectoryThatIsALinkIsPassedOver) {
  ASSERT_TRUE(disk_.move_entry("firma1", "real1"));
  disk_.add_link("firma1", "real1");
  std::string out;
  EXPECT_EQ(restore(disk_, out), kCouldNotLook);
  EXPECT_NE(out.find("firma1: ignorado, é um link\n"), std::string::npos) << out;
  EXPECT_EQ(disk_.contents("real1/CLIENTES.DBF").value(), rebuilt_);
}

// A company directory it may search and write but not read (0311): its lock cannot be
// taken, so nothing is put back and nothing is left behind.
TEST_F(RestoreRefusalTest, ACompanyItCannotLockIsPassedOverUntouched) {
  platform::FaultyFileSystem unreadable(disk_);
  unreadable.refuse("firma1", platform::FaultyFileSystem::Refusal::listing);
  std::string out;
  EXPECT_EQ(restore(unreadable, out), kCouldNotLook);
  EXPECT_NE(out.find("firma1: ignorado, sem permissão de acesso\n"), std::string::npos) << out;
  EXPECT_EQ(table(), rebuilt_);
  EXPECT_EQ(disk_.kind("firma1/~campofix-rebuild.tmp"), platform::FileKind::none);
  EXPECT_EQ(unreadable.mutating_calls(), 0u);
}

// Every I/O error in turn: where the one after the put-back's rename is the flush's, the
// table put back stays and the line says it may not be durable yet; where it is the flush
// after the rebuild was kept, nothing is put back.
TEST_F(RestoreRefusalTest, AFlushThatFailsAfterARenameIsSaidNeverUndone) {
  bool put_back_said = false, kept_said = false;
  const platform::MemoryFileSystem repaired = disk_.snapshot();
  for (std::uint64_t call = 1; call < 1000; ++call) {
    disk_ = repaired.snapshot();
    platform::FaultyFileSystem faulty(disk_);
    faulty.fail_at(call, platform::FaultyFileSystem::Repeat::once,
                   platform::Status(platform::Errc::io, 5));
    std::string out;
    const int status = restore(faulty, out);
    if (faulty.faults_injected() == 0) break;
    ASSERT_EQ(disk_.kind("firma1/CLIENTES.DBF"), platform::FileKind::file) << call << out;
    if (out.find("; a restauração pode ainda não estar gravada no disco\n") != std::string::npos) {
      put_back_said = true;
      EXPECT_EQ(status, kRepaired | kCouldNotLook) << out;
      EXPECT_EQ(table(), original_) << out;
    }
    if (out.find("não restaurada, a tabela reconstruída guardada em ok pode ainda não estar "
                 "gravada no disco\n") != std::string::npos) {
      kept_said = true;
      EXPECT_EQ(status, kLeftDamaged) << out;
      EXPECT_EQ(table(), rebuilt_) << out;
    }
  }
  EXPECT_TRUE(put_back_said);
  EXPECT_TRUE(kept_said);
}

}  // namespace
}  // namespace campofix::driver
