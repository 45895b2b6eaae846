// One set of expectations for every FileSystem: the real disk (in a fresh temporary
// directory) and the in-memory one behave alike. The real disk is the host's: POSIX, or
// Windows (where the file system has no modes but the read-only attribute).
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "platform/files/file_tools.h"
#ifdef _WIN32
#include "platform/files/windows_file_system.h"
#else
#include "platform/files/posix_file_system.h"
#endif
#include "testing/memory_file_system.h"

namespace campofix::platform {
namespace {

#ifdef _WIN32
// The host's disk as the tests see it. Each place class offers the same members, since the typed
// tests are compiled against all of them: the file system, its root, the ways to prepare a case
// from outside FileSystem, and the values in which hosts differ.
class DiskPlace {
 public:
  DiskPlace() {
    // The process id keeps parallel test runs apart, and the counter keeps apart the places made
    // within one run.
    root_ = (std::filesystem::temp_directory_path() /
             ("campofix-files-" + std::to_string(GetCurrentProcessId()) + "-" +
              std::to_string(++made_)))
                .generic_string();
    std::filesystem::create_directories(root_);
  }
  // A file left read-only would keep its directory.
  ~DiskPlace() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_, ignored))
      SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    // With an error code given, a file that cannot be removed is passed over instead of raising an
    // exception out of the destructor.
    std::filesystem::remove_all(root_, ignored);
  }
  FileSystem& fs() { return fs_; }
  const std::string& root() const { return root_; }
  // Wine run as root lets a write open through the attribute, as POSIX permissions do root.
  bool make_read_only(const std::string& path) {
    // The paths of the tests are joined with "/"; make_preferred turns them into the backslash
    // form before they go to Windows.
    const std::wstring name = std::filesystem::path(path).make_preferred().wstring();
    if (SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY) == 0) return false;
    // The attribute is tried out by a real open for writing. If that succeeds, the attribute binds
    // nothing here, and false makes the test skip itself.
    HANDLE writer = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (writer == INVALID_HANDLE_VALUE) return true;
    CloseHandle(writer);
    return false;
  }
  // Wine says it made a link and makes none.
  void make_link(const std::string& path, const std::string& target) {
    const std::wstring name = std::filesystem::path(path).make_preferred().wstring();
    (void)CreateSymbolicLinkW(name.c_str(), std::filesystem::path(target).make_preferred().c_str(),
                              SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    // Success is judged by what stands at the name, not by what the call returned: only a reparse
    // point counts as a link. The skip returns from this method alone, so a test must ask
    // IsSkipped() after it has made its links.
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
      GTEST_SKIP() << "symbolic links cannot be made here";
  }
  // Another process's rename; false when the host refuses it.
  bool move_aside(const std::string& from, const std::string& to) {
    // With no flags the move fails when the target name is taken.
    return MoveFileExW(std::filesystem::path(from).make_preferred().c_str(),
                       std::filesystem::path(to).make_preferred().c_str(), 0) != 0;
  }
  // What is kept of a mode: only whether the file may be written; of a time, 100 ns steps.
  static std::uint32_t kept_mode(std::uint32_t mode) { return (mode & 0222) != 0 ? 0666 : 0444; }
  // 1700000000123456789 comes back as 1700000000123456700.
  static std::int64_t kept_time(std::int64_t ns) { return ns - ns % 100; }
  // Windows 10 takes the name of a removed file at once; older ones, and wine, when its
  // last open ends.
  static constexpr bool kRemovedNameMayStayWhileOpen = true;
  // A held directory's handle shares no deletion: no one renames it away while it is held.
  static constexpr bool kHeldDirectoryMoves = false;

 private:
  // Shared by all objects of the class, so that every new place gets a number of its own.
  static inline int made_ = 0;
  WindowsFileSystem fs_;
  std::string root_;
};
#else
// The POSIX disk with the same members. Modes and times are expected back exactly as they were
// set.
class DiskPlace {
 public:
  DiskPlace() {
    // An array and not a pointer to a literal, because mkdtemp writes the name it chose over the
    // X's.
    char pattern[] = "/tmp/campofix-files-XXXXXX";
    root_ = ::mkdtemp(pattern);
  }
  // Files left read-only need no preparation here: POSIX asks for write permission on the
  // directory, not on the file that is removed.
  ~DiskPlace() { std::filesystem::remove_all(root_); }
  FileSystem& fs() { return fs_; }
  const std::string& root() const { return root_; }
  // Permission bits do not stop root, so there the case cannot be made.
  bool make_read_only(const std::string& path) {
    return ::chmod(path.c_str(), 0444) == 0 && ::geteuid() != 0;
  }
  void make_link(const std::string& path, const std::string& target) {
    // A failed assertion leaves only this method, and the calling test runs on.
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
  }
  bool move_aside(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
  }
  static std::uint32_t kept_mode(std::uint32_t mode) { return mode; }
  static std::int64_t kept_time(std::int64_t ns) { return ns; }
  static constexpr bool kRemovedNameMayStayWhileOpen = false;
  static constexpr bool kHeldDirectoryMoves = true;

 private:
  PosixFileSystem fs_;
  std::string root_;
};
#endif

// The in-memory file system behind the same members. It needs no cleaning up, as its files go with
// the object, and its constants match those of POSIX.
class MemoryPlace {
 public:
  // root_ is declared below but already holds "work" here, since member initialisers run before
  // the constructor's body.
  MemoryPlace() { fs_.add_directory(root_); }
  FileSystem& fs() { return fs_; }
  const std::string& root() const { return root_; }
  // There is no user to whom the permission might not apply, so the read-only case is left out
  // only if the call itself fails.
  bool make_read_only(const std::string& path) { return fs_.set_read_only(path).is_ok(); }
  void make_link(const std::string& path, const std::string& target) { fs_.add_link(path, target); }
  bool move_aside(const std::string& from, const std::string& to) {
    return fs_.move_entry(from, to).is_ok();
  }
  static std::uint32_t kept_mode(std::uint32_t mode) { return mode; }
  static std::int64_t kept_time(std::int64_t ns) { return ns; }
  static constexpr bool kRemovedNameMayStayWhileOpen = false;
  static constexpr bool kHeldDirectoryMoves = true;

 private:
  MemoryFileSystem fs_;
  std::string root_ = "work";
};

// The fixture, made anew for each test and each place, so that every test starts in an empty root.
// Its members belong to a base that depends on the type parameter, which is why the tests must
// reach them through this->.
template <class Place>
class FileSystemContractTest : public testing::Test {
 protected:
  FileSystem& fs() { return place_.fs(); }
  std::string at(const std::string& name) const { return place_.root() + "/" + name; }
  // For preparing a case; it goes through the file system under test, so write_whole has to work
  // for the other checks to mean anything.
  void put(const std::string& name, std::string_view bytes) {
    ASSERT_TRUE(write_whole(fs(), at(name), bytes));
  }
  // A failed read becomes a text that no test file holds, so that the comparison fails and shows
  // it instead of value() being asked of an error.
  std::string read(const std::string& name) {
    auto bytes = read_whole(fs(), at(name));
    return bytes ? bytes.value() : "<failed>";
  }
  // A map, because hosts list a directory in different orders. A listing that fails gives one
  // entry that no expected map contains.
  std::map<std::string, FileKind> entries(const std::string& name) {
    std::map<std::string, FileKind> seen;
    auto listed = fs().list(at(name));
    if (!listed) return {{"<failed>", FileKind::none}};
    for (const DirEntry& entry : listed.value()) seen[entry.name] = entry.kind;
    return seen;
  }
  // The result is a temporary: if the open does succeed, the file is closed and its lock let go
  // before the code is compared.
  Errc open_error(const std::string& name, OpenMode mode) {
    return fs().open(at(name), mode).status().code();
  }

  Place place_;
};

using Places = testing::Types<DiskPlace, MemoryPlace>;
// Every test below runs twice, once on the disk of the host it was compiled for and once in
// memory.
TYPED_TEST_SUITE(FileSystemContractTest, Places);

TYPED_TEST(FileSystemContractTest, OpenModesFindCreateAndRefuse) {
  EXPECT_EQ(this->open_error("none", OpenMode::read_shared), Errc::not_found);
  EXPECT_EQ(this->open_error("none", OpenMode::read_write), Errc::not_found);
  EXPECT_EQ(this->open_error("none", OpenMode::read_write_locked), Errc::not_found);
  // The directory is missing here, not the file, and creating does not make up for that.
  EXPECT_EQ(this->open_error("no/dir", OpenMode::create), Errc::not_found);
  this->put("a", "12345");
  EXPECT_EQ(this->open_error("a", OpenMode::create_new), Errc::exists);
  // A file stands where the path needs a directory, which is told apart from a name that is
  // missing.
  EXPECT_EQ(this->open_error("a/b", OpenMode::create), Errc::not_directory);
  // The two refused opens must not have touched the bytes; the plain create that follows does
  // empty the file.
  EXPECT_EQ(this->read("a"), "12345");
  ASSERT_TRUE(this->fs().open(this->at("a"), OpenMode::create));
  EXPECT_EQ(this->read("a"), "");
  ASSERT_TRUE(this->fs().open(this->at("b"), OpenMode::create_new));
  EXPECT_EQ(this->fs().kind(this->at("b")), FileKind::file);
}

TYPED_TEST(FileSystemContractTest, DirectoryCannotBeOpenedAsAFile) {
  ASSERT_TRUE(this->fs().make_directory(this->at("d"), 0777));
  for (OpenMode mode : {OpenMode::read_shared, OpenMode::read_write, OpenMode::create}) {
    // The same answer is wanted for a reading, a writing and a creating open, so a caller need not
    // know which one met the directory.
    EXPECT_EQ(this->open_error("d", mode), Errc::is_directory);
  }
}

TYPED_TEST(FileSystemContractTest, SharedReadRefusesWrites) {
  this->put("a", "x");
  auto file = this->fs().open(this->at("a"), OpenMode::read_shared);
  ASSERT_TRUE(file);
  // The open itself succeeded; it is the calls on the file that must refuse.
  EXPECT_EQ(file.value()->write_at(0, "y", 1).code(), Errc::access);
  EXPECT_EQ(file.value()->truncate(0).code(), Errc::access);
  EXPECT_EQ(this->read("a"), "x");
}

TYPED_TEST(FileSystemContractTest, ReadsAndWritesAtOffsets) {
  auto file = this->fs().open(this->at("f"), OpenMode::create);
  ASSERT_TRUE(file);
  File& f = *file.value();
  ASSERT_TRUE(f.write_at(0, "hello", 5));
  // Written past the end on purpose: "hello" fills bytes 0 to 4 and "XY" bytes 8 and 9, so 5 to 7
  // are a gap.
  ASSERT_TRUE(f.write_at(8, "XY", 2));
  ASSERT_TRUE(f.write_at(1, "E", 1));
  // A write of no bytes must not stretch the file to 100, so the size stays 10.
  ASSERT_TRUE(f.write_at(100, "", 0));
  EXPECT_EQ(f.size().value(), 10u);
  char buffer[16] = {};
  // From byte 3 to the end at 10 there are 7 bytes, though 16 are asked: "lo", the three zeros of
  // the gap and "XY". The expected string is given its length because a literal would otherwise
  // stop at the first zero.
  EXPECT_EQ(f.read_at(3, buffer, 16).value(), 7u);
  EXPECT_EQ(std::string(buffer, 7), std::string("lo\0\0\0XY", 7));
  // Reading at the end or far beyond it gives 0 bytes and no error, which is the sign read_full
  // stops on.
  EXPECT_EQ(f.read_at(10, buffer, 4).value(), 0u);
  EXPECT_EQ(f.read_at(1000, buffer, 4).value(), 0u);
  EXPECT_TRUE(f.sync());
}

TYPED_TEST(FileSystemContractTest, TruncateShrinksAndGrowsWithZeros) {
  this->put("f", "abcdef");
  auto file = this->fs().open(this->at("f"), OpenMode::read_write);
  ASSERT_TRUE(file);
  // Cut to 2 and then stretched to 4: "cd" must not come back, the two new bytes are zeros.
  ASSERT_TRUE(file.value()->truncate(2));
  ASSERT_TRUE(file.value()->truncate(4));
  EXPECT_EQ(file.value()->size().value(), 4u);
  EXPECT_EQ(this->read("f"), std::string("ab\0\0", 4));
}

TYPED_TEST(FileSystemContractTest, KindTellsFilesDirectoriesAndMissingNames) {
  this->put("f", "");
  ASSERT_TRUE(this->fs().make_directory(this->at("d"), 0777));
  EXPECT_EQ(this->fs().kind(this->at("f")), FileKind::file);
  EXPECT_EQ(this->fs().kind(this->at("d")), FileKind::directory);
  EXPECT_EQ(this->fs().kind(this->at("none")), FileKind::none);
  // A name below a file counts as missing; kind has no way to report an error.
  EXPECT_EQ(this->fs().kind(this->at("f/x")), FileKind::none);
}

TYPED_TEST(FileSystemContractTest, ListGivesEveryEntryWithItsKind) {
  this->put("b.dbf", "");
  this->put(".hidden", "");
  ASSERT_TRUE(this->fs().make_directory(this->at("sub"), 0777));
  auto entries = this->fs().list(this->place_.root());
  ASSERT_TRUE(entries);
  std::map<std::string, FileKind> seen;
  for (const DirEntry& entry : entries.value()) seen[entry.name] = entry.kind;
  // Comparing the whole map also proves that "." and ".." are left out and that a name beginning
  // with a dot is not.
  EXPECT_EQ(seen, (std::map<std::string, FileKind>{{".hidden", FileKind::file},
                                                   {"b.dbf", FileKind::file},
                                                   {"sub", FileKind::directory}}));
  EXPECT_EQ(this->fs().list(this->at("none")).status().code(), Errc::not_found);
  EXPECT_EQ(this->fs().list(this->at("b.dbf")).status().code(), Errc::not_directory);
}

TYPED_TEST(FileSystemContractTest, RemoveTakesFilesOnly) {
  this->put("f", "kept open");
  ASSERT_TRUE(this->fs().make_directory(this->at("d"), 0777));
  // Held open across the removal, to show that its bytes stay readable through the object
  // afterwards.
  auto open_file = this->fs().open(this->at("f"), OpenMode::read_shared);
  ASSERT_TRUE(open_file);
  EXPECT_TRUE(this->fs().remove(this->at("f")));
  // Where the name may linger until the last open ends, it can be checked only after the reset
  // below.
  if (!TypeParam::kRemovedNameMayStayWhileOpen) {
    EXPECT_EQ(this->fs().kind(this->at("f")), FileKind::none);
  }
  char buffer[4];
  EXPECT_EQ(open_file.value()->read_at(0, buffer, 4).value(), 4u);
  // From here on no open is left, so the name must be gone on every host.
  open_file.value().reset();
  EXPECT_EQ(this->fs().kind(this->at("f")), FileKind::none);
  EXPECT_EQ(this->fs().remove(this->at("f")).code(), Errc::not_found);
  // An existing directory is refused with a code of its own and not reported as missing.
  EXPECT_EQ(this->fs().remove(this->at("d")).code(), Errc::is_directory);
}

TYPED_TEST(FileSystemContractTest, MakeDirectoryRefusesTakenNamesAndMissingParents) {
  EXPECT_TRUE(this->fs().make_directory(this->at("d"), 0777));
  EXPECT_EQ(this->fs().make_directory(this->at("d"), 0777).code(), Errc::exists);
  // Only the last component is made; a missing parent is an error and is not created on the way.
  EXPECT_EQ(this->fs().make_directory(this->at("x/y"), 0777).code(), Errc::not_found);
  EXPECT_TRUE(this->fs().sync_directory(this->at("d")));
  EXPECT_EQ(this->fs().sync_directory(this->at("none")).code(), Errc::not_found);
}

TYPED_TEST(FileSystemContractTest, RenameReplacesTheTarget) {
  this->put("new", "new bytes");
  this->put("old", "old bytes");
  ASSERT_TRUE(this->fs().rename(this->at("new"), this->at("old")));
  EXPECT_EQ(this->read("old"), "new bytes");
  EXPECT_EQ(this->fs().kind(this->at("new")), FileKind::none);
  EXPECT_EQ(this->fs().rename(this->at("new"), this->at("x")).code(), Errc::not_found);
  ASSERT_TRUE(this->fs().make_directory(this->at("d"), 0777));
  // A file does not replace a directory, and it keeps its old name after the refusal, as the next
  // move relies on.
  EXPECT_EQ(this->fs().rename(this->at("old"), this->at("d")).code(), Errc::is_directory);
  ASSERT_TRUE(this->fs().rename(this->at("old"), this->at("d/moved")));
  EXPECT_EQ(this->read("d/moved"), "new bytes");
  // A directory moves with what is in it, so the file is found under the new name at once.
  ASSERT_TRUE(this->fs().rename(this->at("d"), this->at("e")));
  EXPECT_EQ(this->read("e/moved"), "new bytes");
  // A directory cannot be moved into itself.
  EXPECT_EQ(this->fs().rename(this->at("e"), this->at("e/inner")).code(), Errc::invalid);
}

// The replacement of a table still open (and locked) in the scan's slot.
TYPED_TEST(FileSystemContractTest, RenameReplacesAFileThatIsStillOpenHere) {
  this->put("t.dbf", "original");
  this->put("rebuilt", "rebuilt bytes");
  // The lock stays held through the rename, so the replacement must work against an open handle
  // and not only against a closed file.
  auto held = this->fs().open(this->at("t.dbf"), OpenMode::read_write_locked);
  ASSERT_TRUE(held);
  ASSERT_TRUE(this->fs().rename(this->at("rebuilt"), this->at("t.dbf")));
  EXPECT_EQ(this->read("t.dbf"), "rebuilt bytes");
  EXPECT_EQ(this->fs().kind(this->at("rebuilt")), FileKind::none);
  // Once the old file's object is gone, the name must open with a lock again: nothing of the
  // replaced file's lock may stick to it.
  held.value().reset();
  EXPECT_TRUE(this->fs().open(this->at("t.dbf"), OpenMode::read_write_locked));
}

TYPED_TEST(FileSystemContractTest, LockedOpenIsExclusiveWhileTheFileLives) {
  this->put("t.dbf", "");
  {
    // The lock lasts as long as this object, so the block's end is what releases it for the last
    // check.
    auto first = this->fs().open(this->at("t.dbf"), OpenMode::read_write_locked);
    ASSERT_TRUE(first);
    EXPECT_EQ(this->open_error("t.dbf", OpenMode::read_write_locked), Errc::busy);
    // A shared read neither takes the lock nor is stopped by it.
    EXPECT_TRUE(this->fs().open(this->at("t.dbf"), OpenMode::read_shared));
  }
  EXPECT_TRUE(this->fs().open(this->at("t.dbf"), OpenMode::read_write_locked));
}

TYPED_TEST(FileSystemContractTest, ANewFileMadeLockedIsLockedFromTheStart) {
  this->put("taken", "");
  // A taken name is reported as exists, not as busy, and nothing is locked by the attempt.
  EXPECT_EQ(this->open_error("taken", OpenMode::create_new_locked), Errc::exists);
  {
    auto made = this->fs().open(this->at("new.dbf"), OpenMode::create_new_locked);
    ASSERT_TRUE(made);
    ASSERT_TRUE((*made)->write_at(0, "ab", 2));
    // Both locking opens must fail while the maker still writes, so no one can get hold of a
    // half-made file.
    EXPECT_EQ(this->open_error("new.dbf", OpenMode::read_write_locked), Errc::busy);
    EXPECT_EQ(this->open_error("new.dbf", OpenMode::read_locked), Errc::busy);
  }
  EXPECT_EQ(this->read("new.dbf"), "ab");
  EXPECT_TRUE(this->fs().open(this->at("new.dbf"), OpenMode::read_write_locked));
}

// The check's open: a reader that meets the repair's lock, and that the repair meets.
TYPED_TEST(FileSystemContractTest, LockedReadSharesTheExclusiveLockAndRefusesWrites) {
  this->put("t.dbf", "x");
  {
    auto reader = this->fs().open(this->at("t.dbf"), OpenMode::read_locked);
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader.value()->write_at(0, "y", 1).code(), Errc::access);
    EXPECT_EQ(reader.value()->truncate(0).code(), Errc::access);
    EXPECT_EQ(this->open_error("t.dbf", OpenMode::read_write_locked), Errc::busy);
    // Two locked readers exclude each other as well: this is one exclusive lock, not a lock that
    // readers share.
    EXPECT_EQ(this->open_error("t.dbf", OpenMode::read_locked), Errc::busy);
  }
  auto writer = this->fs().open(this->at("t.dbf"), OpenMode::read_write_locked);
  ASSERT_TRUE(writer);
  EXPECT_EQ(this->open_error("t.dbf", OpenMode::read_locked), Errc::busy);
  // A shared read still gets through while the writer holds its lock.
  EXPECT_EQ(this->read("t.dbf"), "x");
}

TYPED_TEST(FileSystemContractTest, ReadOnlyFileOpensOnlyForReadingAndCanBeRemoved) {
  this->put("r.dbf", "data");
  if (!this->place_.make_read_only(this->at("r.dbf")))
    GTEST_SKIP() << "permissions do not bind this user";
  EXPECT_EQ(this->open_error("r.dbf", OpenMode::read_write), Errc::access);
  EXPECT_EQ(this->open_error("r.dbf", OpenMode::read_write_locked), Errc::access);
  // A create would empty the file, so it must be refused too; the read below shows that the bytes
  // are still there.
  EXPECT_EQ(this->open_error("r.dbf", OpenMode::create), Errc::access);
  EXPECT_TRUE(this->fs().open(this->at("r.dbf"), OpenMode::read_locked));
  EXPECT_EQ(this->read("r.dbf"), "data");
  // Being read-only protects the contents and not the name: the file can still be removed.
  EXPECT_TRUE(this->fs().remove(this->at("r.dbf")));
}

TYPED_TEST(FileSystemContractTest, LinksAreFollowedOnlyWhereTheyMayBe) {
  this->put("target", "theirs");
  this->place_.make_link(this->at("link"), this->at("target"));
  // Its target "made" does not exist yet, and whether it comes into being shows which opens went
  // through the link.
  this->place_.make_link(this->at("dangling"), this->at("made"));
  // The skip inside make_link ended only that call, so the test has to leave by itself.
  if (this->IsSkipped()) return;
  EXPECT_EQ(this->fs().kind(this->at("link")), FileKind::file);
  EXPECT_EQ(this->fs().info(this->at("link"), Links::follow).value().kind, FileKind::file);
  EXPECT_EQ(this->fs().info(this->at("link"), Links::not_followed).value().kind, FileKind::link);
  // kind follows the link and finds nothing behind it, while the listing below still shows the
  // link itself.
  EXPECT_EQ(this->fs().kind(this->at("dangling")), FileKind::none);
  std::map<std::string, FileKind> seen;
  for (const DirEntry& entry : this->fs().list(this->place_.root()).value())
    seen[entry.name] = entry.kind;
  EXPECT_EQ(seen["link"], FileKind::link);
  EXPECT_EQ(seen["dangling"], FileKind::link);

  // An exclusive create never goes through a link, dangling or not.
  for (OpenMode mode : {OpenMode::create_new, OpenMode::create_new_locked}) {
    EXPECT_EQ(this->open_error("link", mode), Errc::exists);
    EXPECT_EQ(this->open_error("dangling", mode), Errc::exists);
  }
  // Neither exclusive open made the missing target.
  EXPECT_EQ(this->fs().kind(this->at("made")), FileKind::none);
  EXPECT_EQ(this->read("target"), "theirs");
  // An ordinary create does, which is why temporary names are made exclusively.
  ASSERT_TRUE(this->fs().open(this->at("dangling"), OpenMode::create));
  EXPECT_EQ(this->fs().kind(this->at("made")), FileKind::file);

  // Removing a link removes the name; what it points at stays.
  EXPECT_TRUE(this->fs().remove(this->at("link")));
  // Asked without following, since a followed link whose target is gone would look the same as one
  // that was removed.
  EXPECT_EQ(this->fs().info(this->at("link"), Links::not_followed).status().code(),
            Errc::not_found);
  EXPECT_EQ(this->read("target"), "theirs");
}

TYPED_TEST(FileSystemContractTest, OwnerModeAndTimeAreKeptAsSet) {
  this->put("f", "x");
  FileSystem& fs = this->fs();
  const std::uint32_t user = fs.running_user();
  auto before = fs.info(this->at("f"), Links::not_followed);
  ASSERT_TRUE(before);
  EXPECT_EQ(before.value().kind, FileKind::file);
  EXPECT_EQ(before.value().owner, user);
  // Windows keeps only whether a file may be written: 0640 has a write bit, so 0666 is expected
  // there and 0640 elsewhere.
  ASSERT_TRUE(fs.set_mode(this->at("f"), 0640));
  // The odd nanoseconds show how finely the host keeps times: a clock of 100 ns steps loses the
  // last 89.
  ASSERT_TRUE(fs.set_modified(this->at("f"), std::int64_t{1700000000} * 1000000000 + 123456789));
  // Setting the owner it already has needs no privilege, and kUnchanged must leave the group as it
  // was.
  ASSERT_TRUE(fs.set_owner(this->at("f"), user, FileSystem::kUnchanged));
  auto after = fs.info(this->at("f"), Links::follow);
  ASSERT_TRUE(after);
  EXPECT_EQ(after.value().mode, TypeParam::kept_mode(0640));
  EXPECT_EQ(after.value().modified_ns,
            TypeParam::kept_time(std::int64_t{1700000000} * 1000000000 + 123456789));
  EXPECT_EQ(after.value().owner, user);
  EXPECT_EQ(after.value().group, before.value().group);

  // Through a link nothing changes: the setters never follow one.
  this->place_.make_link(this->at("link"), this->at("f"));
  if (this->IsSkipped()) return;
  // Only the failure is asked for, not its code; what matters is that the mode of the file behind
  // the link stays as it was.
  EXPECT_FALSE(fs.set_mode(this->at("link"), 0600));
  EXPECT_EQ(fs.info(this->at("f"), Links::follow).value().mode, TypeParam::kept_mode(0640));
  EXPECT_EQ(fs.set_mode(this->at("none"), 0600).code(), Errc::not_found);
}

TYPED_TEST(FileSystemContractTest, DirectoryLockIsExclusiveWhileItIsHeld) {
  ASSERT_TRUE(this->fs().make_directory(this->at("d"), 0777));
  {
    auto first = this->fs().lock_directory(this->at("d"));
    ASSERT_TRUE(first);
    // The same process asks again and must still be refused, so the lock belongs to the Hold and
    // not to the process.
    EXPECT_EQ(this->fs().lock_directory(this->at("d")).status().code(), Errc::busy);
    // The parent directory can be locked while the one inside it is: the two locks are
    // independent.
    EXPECT_TRUE(this->fs().lock_directory(this->place_.root()));
    auto entries = this->fs().list(this->at("d"));
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries.value().empty());  // the lock made no file
  }
  EXPECT_TRUE(this->fs().lock_directory(this->at("d")));
  EXPECT_EQ(this->fs().lock_directory(this->at("none")).status().code(), Errc::not_found);
}

TYPED_TEST(FileSystemContractTest, StoredNameResolvesLinksDotsAndClimbs) {
  FileSystem& fs = this->fs();
  // The directory's name is in capitals so that the stored spelling can be told from the link's
  // name, "copias", further down.
  ASSERT_TRUE(fs.make_directory(this->at("d"), 0777));
  ASSERT_TRUE(fs.make_directory(this->at("d/OK"), 0777));
  this->put("d/OK/t.dbf", "");
  const auto name = [&](const std::string& path) {
    auto stored = fs.stored_name(this->at(path));
    return stored ? stored.value() : "<failed>";
  };
  EXPECT_EQ(name("d/OK/."), "OK");
  // The path climbs out and comes back, yet the answer is one plain name with no dots left in it.
  EXPECT_EQ(name("d/OK/../OK"), "OK");
  EXPECT_EQ(name("d/OK/t.dbf"), "t.dbf");
  EXPECT_EQ(fs.stored_name(this->at("none")).status().code(), Errc::not_found);
  this->place_.make_link(this->at("copias"), this->at("d/OK"));
  if (this->IsSkipped()) return;
  // The answer is the name of the directory the link leads to, not the name of the link.
  EXPECT_EQ(name("copias"), "OK");
  EXPECT_EQ(name("copias/."), "OK");
}

// A directory held is the one every later call reaches, whatever is put at its name: here
// it is moved away and a link to another's directory put in its place, as a user who owns
// the working directory can do while a run works in it. Windows does not let a directory
// held so be moved at all.
TYPED_TEST(FileSystemContractTest, AHeldDirectoryIsReachedWhateverTakesItsName) {
  for (const char* directory : {"firma1", "victim"}) {
    ASSERT_TRUE(this->fs().make_directory(this->at(directory), 0777));
  }
  this->put("firma1/T.DBF", "mine");
  this->put("victim/T.DBF", "theirs");
  FileSystem& fs = this->fs();
  auto hold = fs.hold_directory(this->at("firma1"), Links::not_followed);
  ASSERT_TRUE(hold);
  // The identity of the directory at the moment it is held; compared later, it shows that the name
  // still leads to the same one.
  const std::uint64_t held = fs.info(this->at("firma1"), Links::follow).value().index;
  const bool moves = this->place_.move_aside(this->at("firma1"), this->at("moved"));
  EXPECT_EQ(moves, TypeParam::kHeldDirectoryMoves);
  // The path where the held directory can be found from outside: "moved" where the host let it go,
  // else its first name.
  const std::string moved = moves ? "moved" : "firma1";
  if (moves) {
    // From now on the plain path leads to victim, so any call that looks the name up again would
    // change the wrong directory.
    this->place_.make_link(this->at("firma1"), this->at("victim"));
    if (this->IsSkipped()) return;
  }
  // The kinds of call a run makes in a directory it works in, all by the old name: write, replace,
  // make a directory, copy into it, sync and lock.
  ASSERT_TRUE(write_whole(fs, this->at("firma1/NEW"), "rebuilt"));
  ASSERT_TRUE(fs.rename(this->at("firma1/NEW"), this->at("firma1/T.DBF")));
  ASSERT_TRUE(fs.make_directory(this->at("firma1/ok"), 0700));
  ASSERT_TRUE(write_whole(fs, this->at("firma1/ok/T.DBF"), "copy"));
  EXPECT_TRUE(fs.sync_directory(this->at("firma1")));
  EXPECT_TRUE(fs.lock_directory(this->at("firma1")));
  // Not even with Links::not_followed is the planted link seen: the held path stands for the
  // directory itself.
  EXPECT_EQ(fs.info(this->at("firma1"), Links::not_followed).value().index, held);
  EXPECT_EQ(fs.kind(this->at("firma1")), FileKind::directory);
  EXPECT_EQ(this->entries("firma1"), (std::map<std::string, FileKind>{
                                         {"T.DBF", FileKind::file}, {"ok", FileKind::directory}}));
  // Read by the path outside the hold, so the bytes prove where the writes really went.
  EXPECT_EQ(this->read(moved + "/T.DBF"), "rebuilt");
  EXPECT_EQ(this->read(moved + "/ok/T.DBF"), "copy");
  // The other directory has gained no entry, and its file keeps its bytes.
  EXPECT_EQ(this->entries("victim"), (std::map<std::string, FileKind>{{"T.DBF", FileKind::file}}));
  EXPECT_EQ(this->read("victim/T.DBF"), "theirs");
  // Let go, the name means what stands there again, and the directory may move.
  hold.value().reset();
  if (moves) {
    // With the hold gone, the same path goes through the planted link.
    EXPECT_EQ(this->read("firma1/T.DBF"), "theirs");
  } else {
    EXPECT_TRUE(this->place_.move_aside(this->at("firma1"), this->at("moved")));
  }
}

TYPED_TEST(FileSystemContractTest, NoLinkIsFollowedBelowAHeldDirectory) {
  for (const char* directory : {"firma1", "victim"}) {
    ASSERT_TRUE(this->fs().make_directory(this->at(directory), 0777));
  }
  this->put("firma1/T.DBF", "mine");
  this->put("victim/T.DBF", "theirs");
  // Two links are needed: one at the end of a path, to a file, and one on the way, to a directory.
  // They fail with different codes.
  this->place_.make_link(this->at("firma1/L.DBF"), this->at("victim/T.DBF"));
  this->place_.make_link(this->at("firma1/ok"), this->at("victim"));
  if (this->IsSkipped()) return;
  FileSystem& fs = this->fs();
  auto hold = fs.hold_directory(this->at("firma1"), Links::not_followed);
  ASSERT_TRUE(hold);
  EXPECT_EQ(fs.kind(this->at("firma1/L.DBF")), FileKind::link);
  // Links::follow makes no difference below a hold; the link is still reported as a link.
  EXPECT_EQ(fs.info(this->at("firma1/L.DBF"), Links::follow).value().kind, FileKind::link);
  for (OpenMode mode : {OpenMode::read_shared, OpenMode::read_write_locked, OpenMode::read_locked,
                        OpenMode::create, OpenMode::create_private}) {
    // Even a plain create, which goes through a link elsewhere, is refused here, so the file
    // behind it is neither read nor emptied.
    EXPECT_EQ(this->open_error("firma1/L.DBF", mode), Errc::io);
  }
  // Here the link stands on the way and not at the end, hence not_directory.
  EXPECT_EQ(this->open_error("firma1/ok/NEW", OpenMode::create_new), Errc::not_directory);
  EXPECT_EQ(fs.list(this->at("firma1/ok")).status().code(), Errc::not_directory);
  EXPECT_EQ(fs.kind(this->at("firma1/ok/T.DBF")), FileKind::none);
  EXPECT_EQ(fs.sync_directory(this->at("firma1/ok")).code(), Errc::not_directory);
  // Links::follow is meant for a path outside any hold; below one it opens no way through a link.
  EXPECT_FALSE(fs.hold_directory(this->at("firma1/ok"), Links::follow));
  EXPECT_FALSE(fs.access_list(this->at("firma1/L.DBF")));
  EXPECT_FALSE(fs.set_access_list(this->at("firma1/L.DBF"), "list"));
  // A link has no holders of its own, and its target is not asked about.
  EXPECT_EQ(fs.open_elsewhere(this->at("firma1/L.DBF")), Holders::none);
  // Climbing out with ".." would leave the held directory, so it is refused even though the file
  // exists.
  EXPECT_EQ(fs.info(this->at("firma1/../victim/T.DBF"), Links::follow).status().code(),
            Errc::invalid);
  EXPECT_TRUE(fs.remove(this->at("firma1/L.DBF")));  // as a name
  EXPECT_EQ(this->entries("victim"), (std::map<std::string, FileKind>{{"T.DBF", FileKind::file}}));
  EXPECT_EQ(this->read("victim/T.DBF"), "theirs");
}

TYPED_TEST(FileSystemContractTest, AHeldDirectoryIsNoLinkUnlessTheOperatorTypedIt) {
  ASSERT_TRUE(this->fs().make_directory(this->at("real"), 0777));
  this->put("file", "");
  FileSystem& fs = this->fs();
  // Even when links may be followed, a missing name and a plain file each keep their own code.
  EXPECT_EQ(fs.hold_directory(this->at("none"), Links::follow).status().code(), Errc::not_found);
  EXPECT_EQ(fs.hold_directory(this->at("file"), Links::follow).status().code(),
            Errc::not_directory);
  this->place_.make_link(this->at("linked"), this->at("real"));
  if (this->IsSkipped()) return;
  // The same link is refused here and accepted just below; only the Links argument differs.
  EXPECT_EQ(fs.hold_directory(this->at("linked"), Links::not_followed).status().code(),
            Errc::not_directory);
  auto typed = fs.hold_directory(this->at("linked"), Links::follow);
  ASSERT_TRUE(typed);
  ASSERT_TRUE(write_whole(fs, this->at("linked/x"), "through"));
  // Read by the real directory's path, which shows that the hold reached the link's target.
  EXPECT_EQ(this->read("real/x"), "through");
}

TYPED_TEST(FileSystemContractTest, AHeldDirectoryAnswersForItsNameInAnyLetterCase) {
  ASSERT_TRUE(this->fs().make_directory(this->at("FIRMA1"), 0777));
  FileSystem& fs = this->fs();
  // The directory is there, but only holds are searched and not the disk.
  EXPECT_EQ(fs.held_name(this->place_.root(), "firma1"), std::nullopt);
  {
    auto hold = fs.hold_directory(this->at("FIRMA1"), Links::not_followed);
    ASSERT_TRUE(hold);
    // The answer is the spelling under which it was held, not the one that was asked for.
    EXPECT_EQ(fs.held_name(this->place_.root(), "firma1"), "FIRMA1");
    EXPECT_EQ(fs.held_name(this->place_.root(), "Firma1"), "FIRMA1");
    EXPECT_EQ(fs.held_name(this->place_.root(), "firma2"), std::nullopt);
    // The hold stands in the root, so asking for it inside FIRMA1 itself finds nothing.
    EXPECT_EQ(fs.held_name(this->at("FIRMA1"), "firma1"), std::nullopt);
  }
  EXPECT_EQ(fs.held_name(this->place_.root(), "firma1"), std::nullopt);
}

}  // namespace
}  // namespace campofix::platform
