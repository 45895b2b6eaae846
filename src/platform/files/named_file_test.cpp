/*
 * Checks how a command line argument becomes a directory and a name, and how that directory then
 * serves as the root of program paths. The first test splits arguments, the second joins names
 * onto the resulting root, and the third resolves such paths against a file system in memory.
 * Between them they fix the rule that ".." is kept inside the root and refused after it.
 */
#include "platform/files/named_file.h"

#include <gtest/gtest.h>

#include "platform/files/program_path.h"
#include "testing/memory_file_system.h"

namespace campofix::platform {
namespace {

struct NamedCase {
  const char* argument;
  const char* directory;  // nullptr: refused
  const char* name;
};

// A null directory in the case means refusal, and then the name is not looked at.
void expect_named(const NamedCase& c) {
  SCOPED_TRACE(c.argument);
  auto file = named_file(c.argument);
  if (c.directory == nullptr) {
    EXPECT_EQ(file.status().code(), Errc::invalid);
    return;
  }
  ASSERT_TRUE(file);
  EXPECT_EQ(file.value().directory, c.directory);
  EXPECT_EQ(file.value().name, c.name);
}

// What every host reads alike: "/" separates, the directory is kept as the operator wrote
// it ("..", absolute or not), and only a plain name is a file.
TEST(NamedFileTest, SplitsTheDirectoryAsGivenFromTheName) {
  const NamedCase cases[] = {
      {"CLIENTES.DBF", ".", "CLIENTES.DBF"},
      {"firma7/CLIENTES.DBF", "firma7", "CLIENTES.DBF"},
      {"../outros/dados/T.DBF", "../outros/dados", "T.DBF"},
      {"/srv/dados/T.DBF", "/srv/dados", "T.DBF"},
      {"/T.DBF", "/", "T.DBF"},
      {"a//b///T.DBF", "a//b", "T.DBF"},
      {"./a/./T.DBF", "./a/.", "T.DBF"},
      {"", nullptr, nullptr},
      {"firma7/", nullptr, nullptr},
      {"firma7/..", nullptr, nullptr},
      {"firma7/.", nullptr, nullptr},
      {"..", nullptr, nullptr},
      {".", nullptr, nullptr},
      {"/", nullptr, nullptr},
  };
  for (const NamedCase& c : cases) expect_named(c);
  // The length is given because a plain C string would end at the NUL and pass as the good name
  // "a".
  EXPECT_EQ(named_file(std::string_view("a\0b.DBF", 7)).status().code(), Errc::invalid);
}

TEST(NamedFileTest, ItsDirectoryIsARootOfProgramPaths) {
  const auto directory = [](const char* argument) {
    return named_file(argument).value().program_directory();
  };
  EXPECT_EQ(directory("T.DBF"), "./");
  EXPECT_EQ(directory("/T.DBF"), "/");
  EXPECT_EQ(directory("../d/T.DBF"), "../d/");
  EXPECT_EQ(join_program_path(directory("../d/T.DBF"), "ok"), "../d/ok");
  // The root ends with "/", so "ok" is joined straight to it; the next name is set off by "\",
  // which keeps the end of the root recognizable.
  EXPECT_EQ(join_program_path(join_program_path(directory("../d/T.DBF"), "ok"), "T.DBF"),
            "../d/ok\\T.DBF");
}

// The operator's root may climb and lead anywhere; what the program adds to it may not.
TEST(NamedFileTest, PathsUnderItsRootResolveThereAndStillRefuseClimbing) {
  MemoryFileSystem fs;
  // Stored in small letters, so that "OK\T.DBF" resolves only if letter case is ignored.
  fs.add_file("outros/dados/ok/t.dbf", "");
  fs.add_file("/srv/x/T.DBF", "");
  struct Case {
    std::string program_path;
    std::string expected;  // "" : refused
  };
  // The root keeps its own "..", as in "outros/../outros/dados", and loses only its closing "/" or
  // a leading "./" before a name. In the last case the ".." come after the root and are refused.
  const Case cases[] = {
      {"outros/dados/OK\\T.DBF", "outros/dados/ok/t.dbf"},
      {"outros/../outros/dados/", "outros/../outros/dados"},
      {"/srv/x/T.DBF", "/srv/x/T.DBF"},
      {"/srv/x/", "/srv/x"},
      {"/", "/"},
      {"./T.DBF", "T.DBF"},
      {"./", "."},
      {"outros/dados/ok\\..\\..\\secret", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program_path);
    auto host = resolve_path(fs, ProgramPath::parse(c.program_path));
    if (c.expected.empty()) {
      EXPECT_EQ(host.status().code(), Errc::invalid);
    } else {
      ASSERT_TRUE(host);
      EXPECT_EQ(host.value(), c.expected);
    }
  }
  // Going up from a name stops at the root, which stays "d/".
  EXPECT_EQ(ProgramPath::parse("d/ok\\T.DBF").parent().root(), "d/");
  EXPECT_EQ(resolve_path(fs, ProgramPath::parse("outros/dados/").child("../x")).status().code(),
            Errc::invalid);
}

}  // namespace
}  // namespace campofix::platform
