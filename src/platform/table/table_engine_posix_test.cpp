// The engine on the real disk: letter case of a case-sensitive file system, and the lock
// another process holds.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/errors/engine_error.h"
#include "platform/files/posix_file_system.h"
#include "platform/table/table_engine.h"
#include "testing/dbf_builder.h"
#include "testing/scripted_errors.h"

namespace campofix::platform {
namespace {

// Each test runs in its own new temporary directory, made current, so bare names such as "T.dbf"
// reach real files there and nothing carries over between tests.
class TableEnginePosixTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated letters over the X's, so this has to be a writable array, not a
    // pointer to a literal.
    char pattern[] = "/tmp/campofix-table-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // Step out first: otherwise the process would be left with a current directory that no longer
    // exists.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  static void put(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }

  std::filesystem::path dir_;
  std::filesystem::path old_;
  PosixFileSystem fs_;
  test_support::ScriptedErrors errors_;
  VirtualClock clock_;
  // Members are built in declaration order, so the engine comes after the three objects it is
  // given.
  TableEngine engine_{fs_, errors_, clock_};
};

TEST_F(TableEnginePosixTest, TableAndMemoInAnotherLetterCaseRoundTrip) {
  std::filesystem::create_directory("firma7");
  ASSERT_TRUE(engine_.create("T", {{"NOME", "C", 300, 0}, {"OBS", "M", 10, 0}}));
  // Afterwards the directory, the base name and the table's extension all differ in case from what
  // the engine is asked for.
  std::filesystem::rename("T.dbf", "firma7/t.DBF");
  std::filesystem::rename("T.dbt", "firma7/t.dbt");
  engine_.set_default_directory(".\\FIRMA7");
  ASSERT_TRUE(engine_.open("T", false));
  engine_.append();
  engine_.write("NOME", Value::text("ANA"));
  engine_.write("OBS", Value::text(std::string(2000, 'o')));
  ASSERT_TRUE(engine_.flush());
  engine_.close();
  ASSERT_TRUE(engine_.open("t.dbf", false));
  EXPECT_EQ(engine_.read("OBS"), Value::text(std::string(2000, 'o')));
  EXPECT_EQ(engine_.read("NOME").as_text().size(), 300u);
  EXPECT_TRUE(errors_.seen().empty());
  // Header 32, two descriptors 64 and a terminator make 97; one record is 1 + 300 + 10 = 311; the
  // end mark adds 1.
  EXPECT_EQ(std::filesystem::file_size("firma7/t.DBF"), 32u * 2 + 33 + 311 + 1);
}

TEST_F(TableEnginePosixTest, MissingTableReportsTheOperatingSystemCode) {
  EXPECT_FALSE(engine_.open("NADA", false));
  ASSERT_EQ(errors_.seen().size(), 1u);
  EXPECT_EQ(errors_.seen()[0].sub_code, kOpenError);
  EXPECT_EQ(errors_.seen()[0].os_line(), "(DOS Error 2)");
}

TEST_F(TableEnginePosixTest, TableLockedByAnotherProcessIsPassedOverQuietly) {
  put("X.DBF", test_support::DbfBuilder().field("A", 'C', 1).record({"a"}).build().dbf);
  int ready[2];
  int done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int fd = ::open("X.DBF", O_RDWR);
    // The child opens the file itself because a flock lock belongs to the open file description.
    // It reports over one pipe and keeps the lock until the other pipe delivers a byte.
    char c = flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(done[0], &c, 1);
    // Leaves without running the fixture's TearDown in the child, which would delete the directory
    // the parent still uses.
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_FALSE(engine_.open("X", false));
  EXPECT_TRUE(errors_.seen().empty());
  (void)!::write(done[1], &c, 1);
  int status = 0;
  // The lock goes when the child's descriptor closes at exit; opening again before that would be a
  // race.
  waitpid(child, &status, 0);
  EXPECT_TRUE(engine_.open("X", false));
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

}  // namespace
}  // namespace campofix::platform
