// What only the real disk can show: locks and permissions seen across processes.
#include "platform/files/posix_file_system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/files/file_tools.h"
#include "testing/memory_file_system.h"

namespace campofix::platform {
namespace {

int record_lock(int fd, int command, short type, off_t start, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return ::fcntl(fd, command, &lock);
}

class PosixFileSystemTest : public testing::Test {
 protected:
  PosixFileSystemTest() {
    char pattern[] = "/tmp/campofix-posix-XXXXXX";
    root_ = ::mkdtemp(pattern);
  }
  ~PosixFileSystemTest() override { std::filesystem::remove_all(root_); }

  // Runs `child` in a forked process and gives its exit status.
  template <class Child>
  int in_child(Child child) {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(child());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  PosixFileSystem fs_;
  std::string root_;
};

TEST_F(PosixFileSystemTest, LockHeldByAnotherProcessMakesLockedOpenBusy) {
  const std::string path = root_ + "/t.dbf";
  ASSERT_TRUE(write_whole(fs_, path, "x"));
  int locked[2];
  int release[2];
  ASSERT_EQ(::pipe(locked), 0);
  ASSERT_EQ(::pipe(release), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(path.c_str(), O_RDWR);
    char byte = ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    (void)!::write(locked[1], &byte, 1);
    (void)!::read(release[0], &byte, 1);
    ::_exit(0);
  }
  char byte = 0;
  ASSERT_EQ(::read(locked[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  auto busy = fs_.open(path, OpenMode::read_write_locked);
  EXPECT_EQ(busy.status().code(), Errc::busy);
  EXPECT_TRUE(fs_.open(path, OpenMode::read_shared));
  (void)!::write(release[1], "r", 1);
  ::waitpid(pid, nullptr, 0);
  for (int fd : {locked[0], locked[1], release[0], release[1]}) ::close(fd);
  EXPECT_TRUE(fs_.open(path, OpenMode::read_write_locked));
}

// How other programs hold a table: each lock makes a locked open busy while the holder
// lives, and every holder, with a lock or without, is seen to have it open.
TEST_F(PosixFileSystemTest, FileInUseByAnotherProcessIsSeen) {
  const std::string path = root_ + "/t.dbf";
  ASSERT_TRUE(write_whole(fs_, path, std::string(512, 'x')));
  struct Case {
    const char* what;
    int (*hold)(int fd);
    bool locks;
  };
  const Case cases[] = {
      {"POSIX write lock on one byte past the header",
       [](int fd) { return record_lock(fd, F_SETLK, F_WRLCK, 300, 1); }, true},
      {"POSIX read lock on every byte",
       [](int fd) { return record_lock(fd, F_SETLK, F_RDLCK, 0, 0); }, true},
      {"lock beyond the end of the file",
       [](int fd) { return record_lock(fd, F_SETLK, F_WRLCK, 1000000, 1); }, true},
      {"OFD write lock", [](int fd) { return record_lock(fd, F_OFD_SETLK, F_WRLCK, 0, 1); }, true},
      {"open, no lock at all", [](int) { return 0; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int held[2];
    int release[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(release), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      int fd = ::open(path.c_str(), O_RDWR);
      char byte = fd >= 0 && c.hold(fd) == 0 ? 'y' : 'n';
      (void)!::write(held[1], &byte, 1);
      (void)!::read(release[0], &byte, 1);
      ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(held[0], &byte, 1), 1);
    ASSERT_EQ(byte, 'y');
    for (OpenMode mode : {OpenMode::read_write_locked, OpenMode::read_locked}) {
      auto file = fs_.open(path, mode);
      if (c.locks) {
        EXPECT_EQ(file.status().code(), Errc::busy);
      } else {
        EXPECT_TRUE(file);
      }
      EXPECT_EQ(fs_.open_elsewhere(path), Holders::some);
    }
    (void)!::write(release[1], "r", 1);
    ::waitpid(pid, nullptr, 0);
    for (int fd : {held[0], held[1], release[0], release[1]}) ::close(fd);
    EXPECT_EQ(fs_.open_elsewhere(path), Holders::none);
    EXPECT_TRUE(fs_.open(path, OpenMode::read_write_locked));
    EXPECT_TRUE(fs_.open(path, OpenMode::read_locked));
  }
}

// Our own opens are not another process's. With one of them the lease answers; with two
// it cannot, and the look through /proc passes this process by (it may find some other
// process it may not read, and then cannot tell).
TEST_F(PosixFileSystemTest, OwnOpensAreNotOpenElsewhere) {
  const std::string path = root_ + "/t.dbf";
  ASSERT_TRUE(write_whole(fs_, path, "x"));
  EXPECT_EQ(fs_.open_elsewhere(path), Holders::none);
  auto locked = fs_.open(path, OpenMode::read_write_locked);
  ASSERT_TRUE(locked);
  EXPECT_EQ(fs_.open_elsewhere(path), Holders::none);
  auto shared = fs_.open(path, OpenMode::read_shared);
  ASSERT_TRUE(shared);
  EXPECT_NE(fs_.open_elsewhere(path), Holders::some);
  EXPECT_EQ(fs_.open_elsewhere(root_ + "/missing.dbf"), Holders::none);
}

// Work files are the running user's alone from their first byte, whatever the umask (a
// service's 000 above all); a plain create keeps the host's default, and a directory gets no
// more than it was asked for.
TEST_F(PosixFileSystemTest, PrivateCreatesAreTheOwnersAloneUnderAnyUmask) {
  struct Case {
    OpenMode mode;
    mode_t made;  // under umask 000
  };
  const Case cases[] = {
      {OpenMode::create, 0666},
      {OpenMode::create_private, 0600},
      {OpenMode::create_new, 0600},
      {OpenMode::create_new_locked, 0600},
  };
  const mode_t before = ::umask(0);
  int n = 0;
  for (const Case& c : cases) {
    const std::string path = root_ + "/f" + std::to_string(n++);
    auto file = fs_.open(path, c.mode);
    ASSERT_TRUE(file);
    EXPECT_EQ(fs_.info(path, Links::not_followed).value().mode, c.made) << path;
  }
  ASSERT_TRUE(fs_.make_directory(root_ + "/d", 0750));
  EXPECT_EQ(fs_.info(root_ + "/d", Links::not_followed).value().mode, 0750u);
  ::umask(before);
}

// A POSIX ACL as the kernel keeps it in system.posix_acl_access: owner rw, user 1234 r,
// group r, mask r, others nothing (mode 0640 with a named user).
std::string named_user_acl() {
  std::string bytes;
  const auto le = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  le(2, 4);  // version
  const struct {
    std::uint16_t tag, perm;
    std::uint32_t id;
  } entries[] = {{0x01, 6, 0xFFFFFFFF},
                 {0x02, 4, 1234},
                 {0x04, 4, 0xFFFFFFFF},
                 {0x10, 4, 0xFFFFFFFF},
                 {0x20, 0, 0xFFFFFFFF}};
  for (const auto& e : entries) {
    le(e.tag, 2);
    le(e.perm, 2);
    le(e.id, 4);
  }
  return bytes;
}

// As cp -p: the copy gets the original's ACL, and loses one the original does not have.
TEST_F(PosixFileSystemTest, AccessListIsKeptAsCpKeepsIt) {
  const std::string with = root_ + "/with.dbf";
  const std::string without = root_ + "/without.dbf";
  ASSERT_TRUE(write_whole(fs_, with, "x"));
  ASSERT_TRUE(write_whole(fs_, without, "x"));
  ASSERT_EQ(::chmod(without.c_str(), 0640), 0);
  if (!fs_.set_access_list(with, named_user_acl())) GTEST_SKIP() << "no ACLs on " << root_;
  struct Case {
    const char* from;
    const char* copy_had;  // "with": the copy starts with that ACL
    std::uint32_t mode;    // the copy's afterwards: an ACL given sets the group bits to its
                           // mask; one taken away leaves the mode as it was
  };
  const std::string acl = fs_.access_list(with).value();
  ASSERT_FALSE(acl.empty());
  for (const Case& c : {Case{"with", "", 0640}, Case{"without", "with", 0640}}) {
    SCOPED_TRACE(c.from);
    const std::string from = root_ + "/" + c.from + ".dbf";
    const std::string copy = root_ + "/copy.dbf";
    auto made = fs_.open(copy, OpenMode::create_new);
    ASSERT_TRUE(made);
    if (*c.copy_had != 0) {
      ASSERT_TRUE(fs_.set_access_list(copy, acl));
    }
    ASSERT_TRUE(keep_access_list(fs_, from, copy));
    EXPECT_EQ(fs_.access_list(copy).value(), fs_.access_list(from).value());
    EXPECT_EQ(fs_.info(copy, Links::follow).value().mode & 0777, c.mode);
    ASSERT_TRUE(fs_.remove(copy));
  }
}

TEST_F(PosixFileSystemTest, OurLockIsSeenByRecordLockingPrograms) {
  const std::string path = root_ + "/t.dbf";
  ASSERT_TRUE(write_whole(fs_, path, "x"));
  for (OpenMode mode : {OpenMode::read_write_locked, OpenMode::read_locked}) {
    auto file = fs_.open(path, mode);
    ASSERT_TRUE(file);
    int child = in_child([&] {
      int fd = ::open(path.c_str(), O_RDWR);
      return record_lock(fd, F_SETLK, F_WRLCK, 10, 1) != 0 && (errno == EAGAIN || errno == EACCES)
                 ? 0
                 : 1;
    });
    EXPECT_EQ(child, 0);
  }
}

TEST_F(PosixFileSystemTest, DirectoryLockIsSeenByAnotherProcessThroughALink) {
  const std::string directory = root_ + "/firma1";
  ASSERT_EQ(::mkdir(directory.c_str(), 0777), 0);
  ASSERT_EQ(::symlink(directory.c_str(), (root_ + "/other").c_str()), 0);
  auto hold = fs_.lock_directory(directory);
  ASSERT_TRUE(hold);
  int child = in_child([&] {
    PosixFileSystem fs;
    return fs.lock_directory(root_ + "/other").status().code() == Errc::busy ? 0 : 1;
  });
  EXPECT_EQ(child, 0);
}

TEST_F(PosixFileSystemTest, OurLockIsSeenByAnotherProcess) {
  const std::string path = root_ + "/t.dbf";
  ASSERT_TRUE(write_whole(fs_, path, "x"));
  auto file = fs_.open(path, OpenMode::read_write_locked);
  ASSERT_TRUE(file);
  int child = in_child([&] {
    int fd = ::open(path.c_str(), O_RDWR);
    return ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? 0 : 1;
  });
  EXPECT_EQ(child, 0);
}

TEST_F(PosixFileSystemTest, ReadOnlyFileRefusesAnOrdinaryUserWriting) {
  constexpr int kUnreachable = 7;  // a directory above the test's is closed to other users
  const std::string path = root_ + "/r.dbf";
  ASSERT_TRUE(write_whole(fs_, path, "x"));
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(root_.c_str(), 0777), 0);
  int child = in_child([&] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 2;
    if (::access(root_.c_str(), X_OK) != 0) return kUnreachable;
    if (fs_.open(path, OpenMode::read_write).status().code() != Errc::access) return 3;
    if (fs_.open(path, OpenMode::create).status().code() != Errc::access) return 4;
    if (!fs_.open(path, OpenMode::read_shared)) return 5;
    return fs_.remove(path) ? 0 : 6;
  });
  if (child == kUnreachable) GTEST_SKIP() << "an ordinary user cannot reach " << root_ << " here";
  EXPECT_EQ(child, 0);
  EXPECT_EQ(fs_.kind(path), FileKind::none);
}

TEST_F(PosixFileSystemTest, FifoUnderATableNameIsRefusedWithoutWaiting) {
  const std::string path = root_ + "/pipe.dbf";
  ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
  EXPECT_EQ(fs_.open(path, OpenMode::read_shared).status().code(), Errc::io);
  EXPECT_EQ(fs_.open(path, OpenMode::read_write).status().code(), Errc::io);
  auto entries = fs_.list(root_);
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries.value().size(), 1u);
  EXPECT_EQ(entries.value()[0].kind, FileKind::other);
}

// Whatever way the host takes (a clone, a copy in the kernel, reads and writes), the copy
// holds the source's bytes, the empty file and a size past the kernel copy's steps included;
// a target of another file system gets the plain copy.
TEST_F(PosixFileSystemTest, CopyContentsGivesTheSourceBytesByAnyWay) {
  PosixFileSystem fs;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, (std::size_t{3} << 20) + 5}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + (i >> 12));
    ASSERT_TRUE(write_whole(fs, root_ + "/t.dbf", bytes));
    auto copied = copy_verified(fs, root_ + "/t.dbf", root_ + "/copy");
    ASSERT_TRUE(copied);
    EXPECT_EQ(read_whole(fs, root_ + "/copy").value(), bytes);

    MemoryFileSystem memory;
    auto source = fs.open(root_ + "/t.dbf", OpenMode::read_shared);
    auto target = memory.open("copy", OpenMode::create_new);
    ASSERT_TRUE(source && target);
    auto plain = fs.copy_contents(*source.value(), *target.value(), nullptr);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain.value(), CopyMethod::read_write);
    EXPECT_EQ(memory.contents("copy").value(), bytes);
  }
}

}  // namespace
}  // namespace campofix::platform
