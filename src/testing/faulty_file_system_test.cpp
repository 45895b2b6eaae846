/*
 * Checks which calls are counted, which of them fail under each kind of fault, and that a failed
 * call leaves the wrapped file system as it was. Several tests run the same five numbered steps
 * through the faulty layer and then look at the memory file system directly, past the faults. The
 * numbers given to fail_at() thus depend on the order of those steps.
 */
#include "testing/faulty_file_system.h"

#include <gtest/gtest.h>

#include "testing/memory_file_system.h"

namespace campofix::platform {
namespace {

class FaultyFileSystemTest : public testing::Test {
 protected:
  // Added to the memory file system directly, so it takes no number and the count starts at 0 in
  // each test.
  FaultyFileSystemTest() { memory_.add_file("a", "abc"); }

  // Five mutating calls: make_directory, create, write, sync, rename.
  std::vector<Errc> run_steps() {
    // When the create fails there is no file to write or sync, so the result has three codes
    // instead of five and the rename becomes call 3.
    std::vector<Errc> codes;
    codes.push_back(fs_.make_directory("d", 0777).code());
    auto file = fs_.open("d/f", OpenMode::create);
    codes.push_back(file.status().code());
    if (file) {
      codes.push_back(file.value()->write_at(0, "x", 1).code());
      codes.push_back(file.value()->sync().code());
    }
    codes.push_back(fs_.rename("a", "b").code());
    return codes;
  }

  MemoryFileSystem memory_;
  FaultyFileSystem fs_{memory_};
};

TEST_F(FaultyFileSystemTest, CountsOnlyMutatingCalls) {
  char byte;
  // The file exists and this mode creates nothing, so the open is not counted.
  auto file = fs_.open("a", OpenMode::read_write);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file.value()->read_at(0, &byte, 1));
  ASSERT_TRUE(file.value()->size());
  (void)fs_.kind("a");
  ASSERT_TRUE(fs_.list("."));
  EXPECT_EQ(fs_.mutating_calls(), 0u);
  ASSERT_TRUE(file.value()->truncate(1));
  ASSERT_TRUE(fs_.sync_directory("."));
  EXPECT_EQ(fs_.mutating_calls(), 2u);
}

TEST_F(FaultyFileSystemTest, FailsOnceAtTheChosenCallAndDoesNothingThen) {
  // Call 2 is the create of "d/f".
  fs_.fail_at(2, FaultyFileSystem::Repeat::once, Status(Errc::access));
  EXPECT_EQ(run_steps(), (std::vector<Errc>{Errc::ok, Errc::access, Errc::ok}));
  EXPECT_EQ(memory_.kind("d/f"), FileKind::none);
  // The rename after the fault got through to the wrapped file system.
  EXPECT_EQ(memory_.kind("b"), FileKind::file);
  EXPECT_EQ(fs_.faults_injected(), 1u);
}

TEST_F(FaultyFileSystemTest, FailsFromThenOnWithNoSpaceByDefault) {
  fs_.fail_at(3, FaultyFileSystem::Repeat::from_then_on);
  EXPECT_EQ(run_steps(), (std::vector<Errc>{Errc::ok, Errc::ok, Errc::no_space, Errc::no_space,
                                            Errc::no_space}));
  // The create, call 2, went through before the fault began, so the file exists but is empty.
  EXPECT_EQ(memory_.contents("d/f").value(), "");
  EXPECT_EQ(memory_.kind("a"), FileKind::file);
  EXPECT_EQ(fs_.mutating_calls(), 5u);
  // The write, the sync and the rename, calls 3 to 5.
  EXPECT_EQ(fs_.faults_injected(), 3u);
}

TEST_F(FaultyFileSystemTest, AFullDiskFailsEveryWriteFromThenOnAndNothingElse) {
  // Call 2 is the create, which needs no room and so passes; the write after it is the first to
  // fail.
  fs_.fail_at(2, FaultyFileSystem::Repeat::full_disk);
  EXPECT_EQ(run_steps(),
            (std::vector<Errc>{Errc::ok, Errc::ok, Errc::no_space, Errc::ok, Errc::ok}));
  EXPECT_EQ(memory_.contents("d/f").value(), "");
  EXPECT_TRUE(fs_.remove("d/f"));
  // Call 7, after the removal as call 6; with the failed write it makes the two faults counted
  // below.
  EXPECT_EQ(fs_.make_directory("e", 0777).code(), Errc::no_space);
  EXPECT_EQ(fs_.faults_injected(), 2u);
}

TEST_F(FaultyFileSystemTest, ResetStopsFaultsAndCountsAgain) {
  fs_.fail_at(1, FaultyFileSystem::Repeat::from_then_on);
  EXPECT_FALSE(fs_.make_directory("d", 0777));
  fs_.reset();
  // "d" can be made now because the failed attempt left nothing behind.
  EXPECT_EQ(run_steps(), (std::vector<Errc>{Errc::ok, Errc::ok, Errc::ok, Errc::ok, Errc::ok}));
  EXPECT_EQ(fs_.mutating_calls(), 5u);
}

TEST_F(FaultyFileSystemTest, RefusesADirectoryAsTheHostDoesWithoutPermission) {
  memory_.add_file("d/t.dbf", "t");
  // Gives the file a holder before any refusal, so that the later answer of none can only come
  // from the refusal.
  ASSERT_TRUE(memory_.hold_open("d/t.dbf"));
  EXPECT_EQ(fs_.open_elsewhere("d/t.dbf"), Holders::some);
  fs_.refuse("d", FaultyFileSystem::Refusal::listing);
  EXPECT_EQ(fs_.list("d").status().os_error(), FaultyFileSystem::kAccessDenied);
  EXPECT_TRUE(fs_.open("d/t.dbf", OpenMode::read_shared));  // a known name still opens

  // Drops the `listing` refusal, which would otherwise stay beside the new one and make list()
  // fail.
  fs_.reset();
  fs_.refuse("d", FaultyFileSystem::Refusal::entries);
  EXPECT_TRUE(fs_.list("d"));  // the names can be read, the files not reached
  EXPECT_EQ(fs_.kind("d/t.dbf"), FileKind::none);
  EXPECT_EQ(fs_.open_elsewhere("d/t.dbf"), Holders::none);
  EXPECT_EQ(fs_.open("d/t.dbf", OpenMode::read_shared).status().code(), Errc::access);
  EXPECT_EQ(fs_.info("d/t.dbf", Links::follow).status().code(), Errc::access);
  // The refusal covers what is inside the directory, not the directory itself.
  EXPECT_EQ(fs_.kind("d"), FileKind::directory);
  EXPECT_EQ(fs_.kind("dd/x"), FileKind::none);
  // Refused calls and reads take no number.
  EXPECT_EQ(fs_.mutating_calls(), 0u);
}

TEST_F(FaultyFileSystemTest, CountsOwnerModeAndTimeChanges) {
  ASSERT_TRUE(fs_.set_owner("a", 0, 0));
  ASSERT_TRUE(fs_.set_mode("a", 0600));
  // Two calls have been counted already, so number 3 is the next one, set_modified().
  fs_.fail_at(3);
  EXPECT_EQ(fs_.set_modified("a", 5).code(), Errc::no_space);
  // The failed call did not reach the file, while the mode set before it did.
  EXPECT_EQ(memory_.info("a", Links::follow).value().modified_ns, 0);
  EXPECT_EQ(memory_.info("a", Links::follow).value().mode, 0600u);
}

}  // namespace
}  // namespace campofix::platform
