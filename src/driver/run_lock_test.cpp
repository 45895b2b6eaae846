#include "driver/run_lock.h"

#include <gtest/gtest.h>

#include "driver/driver_texts.h"
#include "testing/faulty_file_system.h"
#include "testing/memory_file_system.h"

namespace campofix::driver {
namespace {

TEST(RunLockTest, SecondRunOverTheSameWorkingDirectoryFindsTheLock) {
  platform::MemoryFileSystem fs;
  RunLock first = lock_working_directory(fs);
  ASSERT_TRUE(first.hold);
  EXPECT_TRUE(first.refusal.empty());
  RunLock second = lock_working_directory(fs);
  EXPECT_EQ(second.refusal, driver_texts::kAnotherRun);
  EXPECT_FALSE(second.hold);
  EXPECT_TRUE(fs.list(".").value().empty());  // the lock is no file
  first.hold.reset();
  EXPECT_TRUE(lock_working_directory(fs).hold);
}

// A working directory that may not be read cannot be locked: the run does not go on
// without its lock, it stops with its own line.
TEST(RunLockTest, AWorkingDirectoryThatCannotBeLockedRefusesTheRun) {
  platform::MemoryFileSystem memory;
  platform::FaultyFileSystem fs(memory);
  fs.refuse(".", platform::FaultyFileSystem::Refusal::listing);
  RunLock lock = lock_working_directory(fs);
  EXPECT_EQ(lock.refusal, driver_texts::kCannotLock);
  EXPECT_FALSE(lock.hold);
}

}  // namespace
}  // namespace campofix::driver
