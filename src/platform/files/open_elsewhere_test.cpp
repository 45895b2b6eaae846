// The look for other holders on the real kernel: every way another process can hold a table
// (a descriptor, or only a mapping), seen by the lease and by the /proc look alike; and what
// an ordinary user can and cannot tell of another user's holder.
#include "platform/files/open_elsewhere.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/file_tools.h"
#include "platform/files/posix_file_system.h"

namespace campofix::platform {
namespace {

using namespace std::chrono_literals;

// How a child process holds the file until it is told to let go.
enum class Hold { read, write, mapping_only };

// A child holding `path` as `how`, as user `uid` (0: as we are), until destroyed.
class Holder {
 public:
  Holder(const std::string& path, Hold how, uid_t uid = 0) {
    if (::pipe(ready_) != 0 || ::pipe(release_) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      char byte = hold(path, how, uid) ? 'y' : 'n';
      (void)!::write(ready_[1], &byte, 1);
      (void)!::read(release_[0], &byte, 1);
      ::_exit(0);
    }
    char byte = 0;
    held_ = ::read(ready_[0], &byte, 1) == 1 && byte == 'y';
  }
  ~Holder() {
    (void)!::write(release_[1], "r", 1);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    for (int fd : {ready_[0], ready_[1], release_[0], release_[1]}) ::close(fd);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool held() const { return held_; }

 private:
  static bool hold(const std::string& path, Hold how, uid_t uid) {
    if (uid != 0 && (::setgid(uid) != 0 || ::setuid(uid) != 0)) return false;
    (void)::prctl(PR_SET_DUMPABLE, 1);  // as a program its user started is
    const int fd = ::open(path.c_str(), how == Hold::read ? O_RDONLY : O_RDWR);
    if (fd < 0) return false;
    if (how != Hold::mapping_only) return true;
    void* mapped = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);  // only the mapping holds the file now
    return mapped != MAP_FAILED;
  }

  int ready_[2] = {-1, -1};
  int release_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool held_ = false;
};

class OpenElsewhereTest : public testing::Test {
 protected:
  OpenElsewhereTest() {
    char pattern[] = "/tmp/campofix-holders-XXXXXX";
    root_ = ::mkdtemp(pattern);
    ::chmod(root_.c_str(), 0755);
    path_ = root_ + "/T.DBF";
    (void)write_whole(fs_, path_, std::string(4096, ' '));
    ::chmod(path_.c_str(), 0666);
  }
  ~OpenElsewhereTest() override { std::filesystem::remove_all(root_); }

  PosixFileSystem fs_;
  std::string root_;
  std::string path_;
};

TEST_F(OpenElsewhereTest, EveryWayOfHoldingTheTableIsSeenByTheLeaseAndByProc) {
  // The table open in this process, as the look finds it during a run.
  auto ours = fs_.open(path_, OpenMode::read_write_locked);
  ASSERT_TRUE(ours);
  struct stat info {};
  ASSERT_EQ(::stat(path_.c_str(), &info), 0);
  // The /proc look through a descriptor of its own, opened only for it: the lease would
  // count it as another open.
  const auto in_proc = [&] {
    const int fd = ::open(path_.c_str(), O_RDONLY);
    const Holders holders = holders_in_proc(fd, info.st_ino, 2000ms);
    ::close(fd);
    return holders;
  };
  for (Hold how : {Hold::read, Hold::write, Hold::mapping_only}) {
    SCOPED_TRACE(static_cast<int>(how));
    {
      Holder holder(path_, how);
      ASSERT_TRUE(holder.held());
      EXPECT_EQ(fs_.open_elsewhere(path_), Holders::some);
      EXPECT_EQ(in_proc(), Holders::some);
    }
    EXPECT_EQ(fs_.open_elsewhere(path_), Holders::none);
    EXPECT_NE(in_proc(), Holders::some);
  }
}

// An ordinary user (played by a child that gives up root) takes a lease only on a file of
// its own; on another's it looks through /proc, where another user's processes are closed
// to it, and says it cannot tell rather than that nobody holds the file.
TEST_F(OpenElsewhereTest, AnOrdinaryUserSeesEveryHolderOfItsOwnFileAndSaysWhenItCannotTell) {
  if (::geteuid() != 0) GTEST_SKIP() << "users are played by a root process";
  constexpr uid_t kUser = 1234;
  constexpr uid_t kOther = 4321;
  // Where another user cannot reach the test's directory at all (a root of mode 0700 above
  // /tmp, as in a chroot made by mktemp), no holder of another user can be played.
  if (!Holder(path_, Hold::read, kOther).held()) {
    GTEST_SKIP() << "another user cannot reach " << path_ << " here";
  }
  struct Case {
    const char* what;
    uid_t file_owner;
    uid_t holder;  // 0: nobody holds the file
    Holders expected;
  };
  const Case cases[] = {
      {"own file, another user's holder: the lease sees it", kUser, kOther, Holders::some},
      {"own file, nobody: the lease says so", kUser, 0, Holders::none},
      {"another's file, a holder of the same user: /proc shows it", 0, kUser, Holders::some},
      {"another's file, another user's holder: cannot tell", 0, kOther, Holders::unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::chown(path_.c_str(), c.file_owner, c.file_owner), 0);
    std::unique_ptr<Holder> holder;
    if (c.holder != 0) {
      holder = std::make_unique<Holder>(path_, Hold::read, c.holder);
      ASSERT_TRUE(holder->held());
    }
    const pid_t looker = ::fork();
    if (looker == 0) {
      if (::setgid(kUser) != 0 || ::setuid(kUser) != 0) ::_exit(100);
      (void)::prctl(PR_SET_DUMPABLE, 1);
      PosixFileSystem fs;
      auto table = fs.open(path_, OpenMode::read_locked);
      if (!table) ::_exit(101);
      ::_exit(static_cast<int>(fs.open_elsewhere(path_)));
    }
    int status = 0;
    ::waitpid(looker, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(c.expected));
  }
}

}  // namespace
}  // namespace campofix::platform
