/*
 * Runs the file tools against file systems held in memory, so that a full disk, a power cut or a
 * disk that hands back other bytes can be played at will. A test lays out files, calls a tool and
 * then looks at the status and at the tree left behind. Where faults are wanted, a wrapper around
 * the memory is armed before the call, while the outcome is read from the memory beneath it, past
 * the wrapper.
 */
#include "platform/files/file_tools.h"

#include <gtest/gtest.h>

#include "testing/case_names.h"
#include "testing/faulty_file_system.h"
#include "testing/memory_file_system.h"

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

// The rows with an empty name or pattern fix the ends: "*" may stand for nothing, while an empty
// pattern matches only an empty name. In the last row the bytes 0x80 and 0x87 must stay different,
// although letter case is ignored.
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
                    WildcardCase{"\x80*", "\x87x", false}),
    [](const auto& c) { return test_support::case_name(c.index, c.param.pattern, c.param.name); });

TEST(ListMatchingTest, GivesPlainVisibleMatchingFilesSortedIgnoringCase) {
  MemoryFileSystem fs;
  for (const char* name : {"firma1/clientes.dbf", "firma1/ARTIGOS.DBF", "firma1/b.DbF",
                           "firma1/.X.DBF", "firma1/notes.txt", "firma1/Z.dbt"}) {
    fs.add_file(name, "");
  }
  fs.add_directory("firma1/DIR.DBF");
  fs.add_link("firma1/LINK.DBF", "firma1/ARTIGOS.DBF");
  EXPECT_EQ(list_matching(fs, "firma1", "*.DBF").value(),
            (std::vector<std::string>{"ARTIGOS.DBF", "b.DbF", "clientes.dbf"}));
  // No firma2 was made: the failure has to come through, not an empty list that would look like a
  // directory without tables.
  EXPECT_EQ(list_matching(fs, "firma2", "*.DBF").status().code(), Errc::not_found);
}

// Fixed bytes that vary from one to the next, so that a lost or misplaced piece shows: they start
// 0, 221 (7919 >> 3 is 989, less 3 * 256), 187. The sequence repeats every 2048 bytes.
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
  // The older copy was durable from the start, so a power cut would bring back something other
  // than the new bytes if the copy were not flushed.
  EXPECT_EQ(fs.durable_snapshot().contents("d/ok/t.dbf").value(), bytes);
}

TEST(CopyVerifiedTest, FaultAtAnyMutatingCallLeavesNoPartialCopy) {
  const std::string bytes = pattern_bytes(3u << 20);
  // Each round starts from a fresh tree and fails one mutating call later than the round before.
  // The loop has no bound of its own: it ends once the number passes the last call the copy makes.
  for (std::uint64_t call = 1;; ++call) {
    MemoryFileSystem memory;
    memory.add_file("d/t.dbf", bytes);
    memory.add_directory("d/ok");
    FaultyFileSystem fs(memory);
    fs.fail_at(call);
    Status status = copy_verified(fs, "d/t.dbf", "d/ok/t.dbf").status();
    EXPECT_EQ(memory.contents("d/t.dbf").value(), bytes);
    if (fs.faults_injected() == 0) {
      ASSERT_TRUE(status);
      EXPECT_EQ(memory.contents("d/ok/t.dbf").value(), bytes);
      // The clean round comes one past the last mutating call, so this demands that at least calls
      // 1, 2 and 3 were failed before it. Without it the test could pass with no fault tried.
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
  // Only the shared read of "bad" is diverted, so writing the copy succeeds and the difference
  // appears first at the reading back. The scratch file system is gone when the caller reads, so
  // the returned File must keep its bytes alive by itself.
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
  // Every reading back differs, however the copy was made, so making it a second time cannot help.
  EXPECT_EQ(copy_verified(fs, "t.dbf", "bad").status().code(), Errc::io);
  EXPECT_EQ(fs.kind("bad"), FileKind::none);
}

// A quick copy that claims to be whole but is not (as copy_file_range has been seen to
// leave on network shares) is caught by the check and made again by reads and writes; when
// that fails too, nothing is left under the name.
TEST(CopyVerifiedTest, AShortOrEmptyQuickCopyIsCaughtAndMadeAgainOrRefused) {
  const std::string bytes = pattern_bytes((3u << 20) + 5);
  for (const auto copies :
       {FaultyFileSystem::Copies::short_copy, FaultyFileSystem::Copies::empty_copy}) {
    for (const bool again_fails : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << "short " << (copies == FaultyFileSystem::Copies::short_copy)
                   << ", the plain copy fails " << again_fails);
      MemoryFileSystem memory;
      memory.add_file("d/t.dbf", bytes);
      memory.add_directory("d/ok");
      FaultyFileSystem fs(memory);
      fs.make_copies(copies);
      // Counted out, the quick copy takes calls 1 to 4, its removal is 5, the second create 6 and
      // the write to fail 7. A mutating call added to or dropped from copy_verified before that
      // write moves the number.
      if (again_fails) {
        // The quick copy's create, write and sync and its directory's sync; that copy's
        // removal and the second create; then the second copy's first write fails.
        fs.fail_at(7);
      }
      const Result<CopyMethod> copied = copy_verified(fs, "d/t.dbf", "d/ok/t.dbf");
      EXPECT_EQ(memory.contents("d/t.dbf").value(), bytes);
      if (again_fails) {
        // The code is that of the failed second copy, not the Errc::io of the mismatch that led to
        // it.
        EXPECT_EQ(copied.status().code(), Errc::no_space);
        EXPECT_EQ(memory.kind("d/ok/t.dbf"), FileKind::none);
      } else {
        ASSERT_TRUE(copied);
        // The method tells that the second copy is the one that passed; the durable bytes below
        // show that it was flushed as well.
        EXPECT_EQ(copied.value(), CopyMethod::read_write);
        EXPECT_EQ(memory.durable_snapshot().contents("d/ok/t.dbf").value(), bytes);
      }
    }
  }
}

TEST(CopyVerifiedTest, MissingSourceLeavesTheTargetAlone) {
  MemoryFileSystem fs;
  fs.add_file("ok/t.dbf", "keep");
  // The source has to be found missing before the target is emptied or removed, or the good older
  // copy would be lost.
  EXPECT_EQ(copy_verified(fs, "t.dbf", "ok/t.dbf").status().code(), Errc::not_found);
  EXPECT_EQ(fs.contents("ok/t.dbf").value(), "keep");
}

TEST(CopyVerifiedTest, RefusesToCopyAFileOntoItself) {
  MemoryFileSystem fs;
  fs.add_file("d/t.dbf", "keep");
  // The two spellings name one file, which comparing the texts would not tell. Emptying the target
  // would here destroy the source.
  EXPECT_EQ(copy_verified(fs, "d/t.dbf", "./d//t.dbf").status().code(), Errc::invalid);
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
  // Equal up to the end of "a", so only the length tells them apart; both orders are tried below
  // because either file may be the one that ends first.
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

// A file large enough to be read in parts, one thread each: a difference anywhere, on a part's
// edges too, or in the length, is found as one reader finds it.
TEST(SameBytesThreadsTest, ADifferenceInAnyPartOrInTheLengthIsFound) {
  constexpr std::size_t kMiB = 1024 * 1024;
  const std::string big(40 * kMiB + 5, 'x');
  MemoryFileSystem fs;
  fs.add_file("a", big);
  fs.add_file("same", big);
  for (const int threads : {1, 2, 3, 4, 7}) {
    EXPECT_TRUE(same_bytes(fs, "a", "same", nullptr, threads).value()) << threads;
    // The places include the quarter and half marks of 40 MiB, where equal parts for 2 or 4
    // threads would meet, and the two sides of the first MiB. With 3 or 7 threads the edges fall
    // elsewhere.
    for (const std::size_t at :
         {std::size_t{0}, kMiB - 1, kMiB, 10 * kMiB, 20 * kMiB - 1, 30 * kMiB, big.size() - 1}) {
      std::string other = big;
      other[at] = 'y';
      fs.add_file("other", other);
      EXPECT_FALSE(same_bytes(fs, "a", "other", nullptr, threads).value())
          << threads << " at " << at;
    }
    fs.add_file("other", big + "x");
    EXPECT_FALSE(same_bytes(fs, "a", "other", nullptr, threads).value()) << threads << " longer";
    EXPECT_FALSE(same_bytes(fs, "other", "a", nullptr, threads).value()) << threads << " shorter";
    // Cut to 13 of 40 MiB, the file ends before later parts even begin: two parts that both read
    // nothing there must not pass for equal.
    fs.add_file("other", big.substr(0, 13 * kMiB));
    EXPECT_FALSE(same_bytes(fs, "a", "other", nullptr, threads).value()) << threads << " a third";
  }
}

TEST(WholeFileTest, WritesReplacingAndReadsBack) {
  MemoryFileSystem fs;
  ASSERT_TRUE(write_whole(fs, "error.log", "a much longer first text"));
  // The second text is the shorter one on purpose: written over the first without emptying it, the
  // file would read "second longer first text".
  ASSERT_TRUE(write_whole(fs, "error.log", "second"));
  EXPECT_EQ(read_whole(fs, "error.log").value(), "second");
  EXPECT_EQ(read_whole(fs, "none").status().code(), Errc::not_found);
}

// A log name made a link: followed when the operator (or root) made it, else replaced.
TEST(CreateLogFileTest, FollowsOnlyALinkOfTheRunningUserOrOfRoot) {
  struct Case {
    const char* what;
    std::uint32_t link_owner;
    const char* target;  // "": the link dangles
    bool followed;
  };
  const Case cases[] = {
      {"the operator's link", 1000, "elsewhere/log", true},
      {"root's link", 0, "elsewhere/log", true},
      {"another user's link", 1001, "elsewhere/log", false},
      {"another user's dangling link", 1001, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    if (*c.target != 0) fs.add_file(c.target, "their bytes");
    // A link belongs to whoever is the running user when it is added, so the user is switched to
    // the link's owner for that one call and then to the operator, 1000.
    fs.set_running_user(c.link_owner, 0);
    fs.add_link("converte.txt", *c.target != 0 ? c.target : "elsewhere/made");
    fs.set_running_user(1000, 100);
    auto file = create_log_file(fs, "converte.txt", LogAccess::host_default);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file.value()->write_at(0, "log", 3));
    // The name itself is asked about; following it would report a plain file in both cases.
    const FileKind kind = fs.info("converte.txt", Links::not_followed).value().kind;
    EXPECT_EQ(kind, c.followed ? FileKind::link : FileKind::file);
    if (*c.target != 0) {
      // A followed target is emptied before the write: otherwise "log" over "their bytes" would
      // leave "logir bytes".
      EXPECT_EQ(fs.contents(c.target).value(), c.followed ? "log" : "their bytes");
    } else {
      // Creating through the dangling link would have made its target, so nothing may stand there.
      EXPECT_EQ(fs.kind("elsewhere/made"), FileKind::none);
    }
  }
}

TEST(KeepAttributesTest, GivesTheCopyWhatTheRunningUserMay) {
  struct Case {
    const char* what;
    std::uint32_t user, group;  // the running user
    bool kept;
    FileInfo expected;
  };
  // The mode holds the set-user and set-group bits (06000) above 0640. POSIX hosts may clear these
  // when the owner or group changes, so the order of the steps matters. The time has a part below
  // the second, which must survive too.
  const FileInfo original{FileKind::file, 1000, 100, 06640, 1700000000123456789};
  const Case cases[] = {
      {"root keeps everything", 0, 0, true, original},
      {"the owner keeps the mode, the group and the time", 1000, 100, true, original},
      {"another user cannot give the file away",
       1001,
       100,
       false,
       {FileKind::file, 1001, 100, 06640, 1700000000123456789}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.set_running_user(c.user, c.group);
    fs.add_file("copy", "x");
    // A refused owner makes the call fail, yet the checks below still expect the group, mode and
    // time: one refusal must not stop the rest.
    EXPECT_EQ(keep_attributes(fs, original, "copy", true).is_ok(), c.kept);
    const FileInfo got = fs.info("copy", Links::follow).value();
    EXPECT_EQ(got.owner, c.expected.owner);
    EXPECT_EQ(got.group, c.expected.group);
    EXPECT_EQ(got.mode, c.expected.mode);
    EXPECT_EQ(got.modified_ns, c.expected.modified_ns);
  }
}

}  // namespace
}  // namespace campofix::platform
