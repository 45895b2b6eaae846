/*
 * Pins how a path spelled by a program is split, joined and matched against the names on disk.
 * Parsing and joining are checked first as plain string work, then resolve_path, which turns the
 * parsed components into a host path, and last the helpers that compare and list names regardless
 * of case. The lookups run on a MemoryFileSystem, so that names differing only in case can lie
 * side by side in one directory whatever the host's own rules are.
 */
#include "platform/files/program_path.h"

#include <gtest/gtest.h>

#include "testing/memory_file_system.h"

namespace campofix::platform {
namespace {

TEST(ProgramPathTest, ParseSplitsAtBackslashAndDropsDotsAndEmptyParts) {
  EXPECT_EQ(ProgramPath::parse(".\\firma7\\OK\\CLIENTES.DBF").components(),
            (std::vector<std::string>{"firma7", "OK", "CLIENTES.DBF"}));
  EXPECT_EQ(ProgramPath::parse(".\\firma7\\").components(), (std::vector<std::string>{"firma7"}));
  EXPECT_TRUE(ProgramPath::parse(".\\").empty());
  // A "/" ends a root (a named table's directory), never a component.
  EXPECT_EQ(ProgramPath::parse("a/b").components(), (std::vector<std::string>{"b"}));
  EXPECT_EQ(ProgramPath::parse("a/b").root(), "a/");
  EXPECT_EQ(ProgramPath::parse("a\\b").parent().components(), (std::vector<std::string>{"a"}));
}

TEST(ProgramPathTest, JoinPutsOneSeparatorBetweenDirectoryAndName) {
  struct Case {
    const char* directory;
    const char* name;
    const char* expected;
  };
  // An empty directory adds no separator, so the name stays relative, while an empty name still
  // gets one: ".\firma7" and "" give ".\firma7\".
  const Case cases[] = {{".\\firma7\\", "X.DBF", ".\\firma7\\X.DBF"},
                        {".\\firma7", "X.DBF", ".\\firma7\\X.DBF"},
                        {"", "X.DBF", "X.DBF"},
                        {".\\firma7", "", ".\\firma7\\"},
                        {"/srv/dados/", "X.DBF", "/srv/dados/X.DBF"}};
  for (const Case& c : cases) {
    EXPECT_EQ(join_program_path(c.directory, c.name), c.expected) << c.directory << " " << c.name;
  }
}

// One disk, one path to look up and the host path it must give. The name becomes part of the
// test's name, where gtest takes only letters, digits and underscores, and it must be unique.
struct ResolveCase {
  const char* name;
  std::vector<std::string> on_disk;  // files; their directories are made too
  std::string program_path;
  std::string expected;
};

class ResolvePathTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolvePathTest, FindsTheNameOnDisk) {
  MemoryFileSystem fs;
  for (const std::string& file : GetParam().on_disk) fs.add_file(file, "");
  auto host = resolve_path(fs, ProgramPath::parse(GetParam().program_path));
  ASSERT_TRUE(host);
  EXPECT_EQ(host.value(), GetParam().expected);
}

// With ab, aB and Ab on disk and AB asked for, no spelling is exact and byte order decides: 'A'
// (0x41) sorts before 'a' (0x61), so Ab wins. Parts not on disk keep the program's spelling behind
// those found, so a file still to be created gets a path too.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResolvePathTest,
    testing::Values(
        ResolveCase{"IgnoresCase",
                    {"firma7/ok/clientes.dbf"},
                    ".\\FIRMA7\\OK\\CLIENTES.DBF",
                    "firma7/ok/clientes.dbf"},
        ResolveCase{"ExactFirst", {"d/Ab", "d/AB", "d/ab"}, "d\\AB", "d/AB"},
        ResolveCase{"FirstInOrderWhenNoneExact", {"d/ab", "d/aB", "d/Ab"}, "d\\AB", "d/Ab"},
        ResolveCase{"KeepsMissingTail", {"firma7/x"}, "FIRMA7\\OK\\NEW.DBF", "firma7/OK/NEW.DBF"},
        ResolveCase{"NoCaseFoldingBeyondAscii", {"d/\x87"}, "d\\\x80", "d/\x80"},
        ResolveCase{"EmptyIsTheWorkingDirectory", {}, ".\\", "."}),
    [](const testing::TestParamInfo<ResolveCase>& param_info) {
      return std::string(param_info.param.name);
    });

TEST(ResolvePathTest, ListedNameWithBackslashStaysOneComponent) {
  MemoryFileSystem fs;
  fs.add_file("d/a\\b.dbf", "");
  fs.add_file("d/a/b.dbf", "");
  // child() takes its argument as one component, where parse() would split it at the backslash and
  // lead to d/a/b.dbf instead.
  ProgramPath path = ProgramPath::parse("D").child("A\\B.DBF");
  ASSERT_EQ(path.components().size(), 2u);
  EXPECT_EQ(resolve_path(fs, path).value(), "d/a\\b.dbf");
}

TEST(ResolvePathTest, RefusesComponentsThatLeaveTheirDirectory) {
  MemoryFileSystem fs;
  fs.add_file("secret", "");
  fs.add_directory("d");
  // The file "secret" exists beside d, so a path that climbed out would find it; the refusal must
  // come from the component itself.
  for (const ProgramPath& path :
       {ProgramPath::parse("d\\..\\secret"), ProgramPath::parse("d").child("../secret"),
        ProgramPath::parse("d").child("/secret"), ProgramPath::parse("d").child("")}) {
    EXPECT_EQ(resolve_path(fs, path).status().code(), Errc::invalid);
  }
}

// The rule the engine resolves names by is the one the repair finds its files by.
TEST(NamesIgnoringCaseTest, ExactSpellingFirstThenByteOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> directories;
    Entries which;
    std::vector<std::string> expected;
  };
  // A directory spelled exactly AB is passed over when only plain files count, which leaves ab;
  // with Entries::any it comes first.
  const Case cases[] = {
      {"AB", {"d/ab", "d/AB", "d/Ab", "d/x"}, {}, Entries::plain_files, {"AB", "Ab", "ab"}},
      {"aB", {"d/ab", "d/AB", "d/Ab"}, {}, Entries::plain_files, {"AB", "Ab", "ab"}},
      {"AB", {"d/ab"}, {"d/AB"}, Entries::plain_files, {"ab"}},
      {"AB", {"d/ab"}, {"d/AB"}, Entries::any, {"AB", "ab"}},
      {"AB", {}, {}, Entries::any, {}},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    // Made explicitly, so that the case without entries looks into an existing empty directory;
    // the missing one is tried after the loop.
    fs.add_directory("d");
    for (const std::string& file : c.files) fs.add_file(file, "");
    for (const std::string& directory : c.directories) fs.add_directory(directory);
    SCOPED_TRACE(std::string(c.name) + (c.which == Entries::any ? " any" : " files"));
    EXPECT_EQ(names_ignoring_case(fs, "d", c.name, c.which), c.expected);
    const std::optional<std::string> first = find_ignoring_case(fs, "d", c.name, c.which);
    EXPECT_EQ(first, c.expected.empty() ? std::nullopt : std::optional(c.expected.front()));
  }
  MemoryFileSystem empty;
  EXPECT_TRUE(names_ignoring_case(empty, "missing", "AB", Entries::any).empty());
}

TEST(HostChildTest, JoinsWithOneSlash) {
  EXPECT_EQ(host_child(".", "a"), "a");
  EXPECT_EQ(host_child("d", "a"), "d/a");
  EXPECT_EQ(host_child("/tmp/", "a"), "/tmp/a");
}

TEST(EqualIgnoringCaseTest, FoldsAsciiLettersOnly) {
  EXPECT_TRUE(equal_ignoring_case("Clientes.DBF", "CLIENTES.dbf"));
  EXPECT_FALSE(equal_ignoring_case("a", "ab"));
  // '@' (0x40) and '`' (0x60) differ by 0x20 just as 'A' and 'a' do, so folding by that bit alone
  // would wrongly make them equal.
  EXPECT_FALSE(equal_ignoring_case("@", "`"));
  EXPECT_FALSE(equal_ignoring_case("\x80", "\x87"));
}

}  // namespace
}  // namespace campofix::platform
