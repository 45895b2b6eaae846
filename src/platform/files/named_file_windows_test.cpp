#include <windows.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/files/named_file.h"
#include "platform/files/program_path.h"
#include "platform/files/windows_file_system.h"

namespace campofix::platform {
namespace {

struct Case {
  const char* argument;
  const char* directory;  // nullptr: refused
  const char* name;
};

// Drives, servers and both separators; and the names the host would take for a device or
// rewrite into another file's.
TEST(WindowsNamedFileTest, ReadsDrivesServersAndBothSeparators) {
  const Case cases[] = {
      {"C:\\dados\\firma7\\T.DBF", "C:/dados/firma7", "T.DBF"},
      {"C:\\T.DBF", "C:/", "T.DBF"},
      {"C:/T.DBF", "C:/", "T.DBF"},
      {"C:T.DBF", "C:.", "T.DBF"},
      {"C:dados\\T.DBF", "C:dados", "T.DBF"},
      {"..\\outros\\T.DBF", "../outros", "T.DBF"},
      {"\\T.DBF", "/", "T.DBF"},
      {"\\\\servidor\\dados\\T.DBF", "//servidor/dados", "T.DBF"},
      {"dados\\..\\T.DBF", "dados/..", "T.DBF"},
      {"C:", nullptr, nullptr},
      {"C:\\", nullptr, nullptr},
      {"dados\\", nullptr, nullptr},
      {"T.DBF:fluxo", nullptr, nullptr},
      {"T.DBF.", nullptr, nullptr},
      {"T.DBF ", nullptr, nullptr},
      {"T*.DBF", nullptr, nullptr},
      {"NUL.DBF", nullptr, nullptr},
      {"dados\\com1.dbf", nullptr, nullptr},
      {"Console.DBF", ".", "Console.DBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    auto file = named_file(c.argument);
    if (c.directory == nullptr) {
      EXPECT_EQ(file.status().code(), Errc::invalid);
      continue;
    }
    ASSERT_TRUE(file);
    EXPECT_EQ(file.value().directory, c.directory);
    EXPECT_EQ(file.value().name, c.name);
  }
}

// A path is shown as the operator types it: the host paths' "/" (a named directory's, a
// listed table's) and the program paths' "\\" alike as "\\".
TEST(WindowsNamedFileTest, ShowsEveryPartWithBackslashes) {
  EXPECT_EQ(shown_path("Z:/tmp/x/firma4"), "Z:\\tmp\\x\\firma4");
  EXPECT_EQ(shown_path("//servidor/dados/CLIENTES.DBF"), "\\\\servidor\\dados\\CLIENTES.DBF");
  EXPECT_EQ(shown_path("Z:/dados/ok\\CLIENTES.DBF"), "Z:\\dados\\ok\\CLIENTES.DBF");
  EXPECT_EQ(shown_path(".\\firma1\\ok"), ".\\firma1\\ok");
}

// On the Windows disk: a path as an operator types it (a drive letter, "\\" between its
// parts, a ".." in it) reaches the table and the directory beside it, and the identity of
// that directory is the one another spelling of it has.
TEST(WindowsNamedFileTest, ATypedPathReachesTheTableOnDisk) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                     ("campofix-named-" + std::to_string(GetCurrentProcessId()) +
                                      "-" + std::to_string(GetTickCount64()));
  std::filesystem::create_directories(root / "dados" / "ok");
  std::string typed = std::filesystem::absolute(root).string() + "\\dados\\..\\dados\\T.DBF";
  std::replace(typed.begin(), typed.end(), '/', '\\');
  ASSERT_EQ(typed[1], ':');
  WindowsFileSystem fs;
  {
    auto created = fs.open((root / "dados" / "T.DBF").generic_string(), OpenMode::create);
    ASSERT_TRUE(created);
  }
  auto file = named_file(typed);
  ASSERT_TRUE(file);
  EXPECT_EQ(file.value().name, "T.DBF");
  auto table = resolve_path(
      fs, ProgramPath::parse(join_program_path(file.value().program_directory(), "t.dbf")));
  ASSERT_TRUE(table);
  EXPECT_EQ(fs.kind(table.value()), FileKind::file);
  auto backup = resolve_path(
      fs, ProgramPath::parse(join_program_path(file.value().program_directory(), "OK")));
  ASSERT_TRUE(backup);
  EXPECT_EQ(fs.kind(backup.value()), FileKind::directory);
  auto here = fs.info(file.value().directory, Links::follow);
  auto there = fs.info((root / "dados").generic_string(), Links::follow);
  ASSERT_TRUE(here && there);
  EXPECT_TRUE(same_file(here.value(), there.value()));
  auto other = fs.info(root.generic_string(), Links::follow);
  ASSERT_TRUE(other);
  EXPECT_FALSE(same_file(here.value(), other.value()));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace campofix::platform
