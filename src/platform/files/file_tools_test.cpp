#include "platform/files/file_tools.h"

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/files/faulty_file_system.h"
#include "platform/files/memory_file_system.h"
#include "platform/files/posix_file_system.h"

namespace campofix::platform {
namespace {

struct WildcardCase {
  const char* pattern;
  const char* name;
  bool matches;
};

class WildcardMatchTest : public testing::TestWithParam<WildcardCase> {};

TEST_P(WildcardMatchTest, MatchesIgnoringCase) {
  EXPECT_EQ(wildcard_match(GetParam().pattern, GetParam().name), GetParam().matches)
      << GetParam().pattern << " vs " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WildcardMatchTest,
    testing::Values(WildcardCase{"*.DBF", "clientes.dbf", true},
                    WildcardCase{"*.DBF", "CLIENTES.DBF", true},
                    WildcardCase{"*.DBF", "clientes.dbt", false},
                    WildcardCase{"*.DBF", "a.dbf.bak", false}, WildcardCase{"*.DBF", ".dbf", true},
                    WildcardCase{"?.DBF", "a.dbf", true}, WildcardCase{"?.DBF", "ab.dbf", false},
                    WildcardCase{"a*b*c", "aXbYbZc", true}, WildcardCase{"a*b*c", "aXbYbZ", false},
                    WildcardCase{"**.dbf", "x.dbf", true}, WildcardCase{"*", "", true},
                    WildcardCase{"", "", true}, WildcardCase{"", "a", false},
                    WildcardCase{"\x80*", "\x87x", false}));

TEST(ListMatchingTest, GivesPlainVisibleMatchingFilesSortedIgnoringCase) {
  MemoryFileSystem fs;
  for (const char* name : {"firma1/clientes.dbf", "firma1/ARTIGOS.DBF", "firma1/b.DbF",
                           "firma1/.X.DBF", "firma1/notes.txt", "firma1/Z.dbt"}) {
    fs.add_file(name, "");
  }
  fs.add_directory("firma1/DIR.DBF");
  EXPECT_EQ(list_matching(fs, "firma1", "*.DBF"),
            (std::vector<std::string>{"ARTIGOS.DBF", "b.DbF", "clientes.dbf"}));
  EXPECT_TRUE(list_matching(fs, "firma2", "*.DBF").empty());
}

TEST(ListMatchingTest, WorksOnTheRealDiskWhateverItsListingOrder) {
  char pattern[] = "/tmp/campofix-list-XXXXXX";
  std::string root = ::mkdtemp(pattern);
  PosixFileSystem fs;
  for (const char* name : {"zeta.dbf", "Alfa.DBF", "beta.Dbf", ".h.dbf"}) {
    ASSERT_TRUE(write_whole(fs, root + "/" + name, ""));
  }
  ASSERT_TRUE(fs.make_directory(root + "/sub.dbf"));
  EXPECT_EQ(list_matching(fs, root, "*.dbf"),
            (std::vector<std::string>{"Alfa.DBF", "beta.Dbf", "zeta.dbf"}));
  std::filesystem::remove_all(root);
}

std::string pattern_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
  return bytes;
}

TEST(CopyVerifiedTest, CopiesLargeFileAndMakesItDurable) {
  MemoryFileSystem fs;
  const std::string bytes = pattern_bytes((5u << 19) + 17);  // two and a half chunks
  fs.add_file("d/t.dbf", bytes);
  fs.add_file("d/ok/t.dbf", "an older copy");
  ASSERT_TRUE(copy_verified(fs, "d/t.dbf", "d/ok/t.dbf"));
  EXPECT_EQ(fs.contents("d/ok/t.dbf").value(), bytes);
  EXPECT_EQ(fs.durable_snapshot().contents("d/ok/t.dbf").value(), bytes);
}

TEST(CopyVerifiedTest, FaultAtAnyMutatingCallLeavesNoPartialCopy) {
  const std::string bytes = pattern_bytes(3u << 20);
  for (std::uint64_t call = 1;; ++call) {
    MemoryFileSystem memory;
    memory.add_file("d/t.dbf", bytes);
    memory.add_directory("d/ok");
    FaultyFileSystem fs(memory);
    fs.fail_at(call);
    Status status = copy_verified(fs, "d/t.dbf", "d/ok/t.dbf");
    EXPECT_EQ(memory.contents("d/t.dbf").value(), bytes);
    if (fs.faults_injected() == 0) {
      ASSERT_TRUE(status);
      EXPECT_EQ(memory.contents("d/ok/t.dbf").value(), bytes);
      EXPECT_GT(call, 3u);
      break;
    }
    EXPECT_EQ(status.code(), Errc::no_space) << "fault at call " << call;
    EXPECT_EQ(memory.kind("d/ok/t.dbf"), FileKind::none) << "fault at call " << call;
  }
}

// The disk hands back other bytes than were written to `bad`.
class CorruptingFileSystem : public MemoryFileSystem {
 public:
  Result<std::unique_ptr<File>> open(const std::string& path, OpenMode mode) override {
    if (path == "bad" && mode == OpenMode::read_shared) {
      MemoryFileSystem scratch;
      scratch.add_file("x", "a different content");
      return scratch.open("x", OpenMode::read_shared);
    }
    return MemoryFileSystem::open(path, mode);
  }
};

TEST(CopyVerifiedTest, MismatchOnReadBackFailsAndRemovesTheCopy) {
  CorruptingFileSystem fs;
  fs.add_file("t.dbf", "the table bytes");
  EXPECT_EQ(copy_verified(fs, "t.dbf", "bad").code(), Errc::io);
  EXPECT_EQ(fs.kind("bad"), FileKind::none);
}

TEST(CopyVerifiedTest, MissingSourceLeavesTheTargetAlone) {
  MemoryFileSystem fs;
  fs.add_file("ok/t.dbf", "keep");
  EXPECT_EQ(copy_verified(fs, "t.dbf", "ok/t.dbf").code(), Errc::not_found);
  EXPECT_EQ(fs.contents("ok/t.dbf").value(), "keep");
}

TEST(CopyVerifiedTest, RefusesToCopyAFileOntoItself) {
  MemoryFileSystem fs;
  fs.add_file("d/t.dbf", "keep");
  EXPECT_EQ(copy_verified(fs, "d/t.dbf", "./d//t.dbf").code(), Errc::invalid);
  EXPECT_EQ(fs.contents("d/t.dbf").value(), "keep");
}

TEST(SameBytesTest, TellsEqualFilesFromAnyDifferenceAcrossChunks) {
  const std::string big(3 * 1024 * 1024 + 7, 'x');
  std::string last_differs = big;
  last_differs.back() = 'y';
  MemoryFileSystem fs;
  fs.add_file("a", big);
  fs.add_file("same", big);
  fs.add_file("last", last_differs);
  fs.add_file("longer", big + "x");
  fs.add_file("empty", "");
  EXPECT_TRUE(same_bytes(fs, "a", "same").value());
  EXPECT_FALSE(same_bytes(fs, "a", "last").value());
  EXPECT_FALSE(same_bytes(fs, "a", "longer").value());
  EXPECT_FALSE(same_bytes(fs, "longer", "a").value());
  EXPECT_FALSE(same_bytes(fs, "empty", "a").value());
  EXPECT_TRUE(same_bytes(fs, "empty", "empty").value());
  EXPECT_EQ(same_bytes(fs, "a", "none").status().code(), Errc::not_found);
}

TEST(WholeFileTest, WritesReplacingAndReadsBack) {
  MemoryFileSystem fs;
  ASSERT_TRUE(write_whole(fs, "error.log", "a much longer first text"));
  ASSERT_TRUE(write_whole(fs, "error.log", "second"));
  EXPECT_EQ(read_whole(fs, "error.log").value(), "second");
  EXPECT_EQ(read_whole(fs, "none").status().code(), Errc::not_found);
}

}  // namespace
}  // namespace campofix::platform
