#include "driver/run_lock.h"

#include <gtest/gtest.h>

#include "testing/memory_file_system.h"

namespace campofix::driver {
namespace {

TEST(RunLockTest, SecondRunOverTheSameWorkingDirectoryFindsTheLock) {
  platform::MemoryFileSystem fs;
  RunLock first = lock_working_directory(fs);
  ASSERT_TRUE(first.hold);
  EXPECT_FALSE(first.held_elsewhere);
  RunLock second = lock_working_directory(fs);
  EXPECT_TRUE(second.held_elsewhere);
  EXPECT_FALSE(second.hold);
  EXPECT_TRUE(fs.list(".").value().empty());  // the lock is no file
  first.hold.reset();
  EXPECT_TRUE(lock_working_directory(fs).hold);
}

}  // namespace
}  // namespace campofix::driver
