/*
 * Runs a ScratchFileSystem over an in-memory file system that holds one table, and checks what
 * reaches the layer beneath. The fixture hooks a counter into the wrapped file system, so a change
 * that slips through shows up as a nonzero count at the end of a test. One test takes a scratch
 * file through its whole life, the other tries writes, removal and renaming on ordinary names.
 */
#include "platform/files/scratch_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "testing/memory_file_system.h"

namespace campofix::platform {
namespace {

class ScratchFileSystemTest : public testing::Test {
 protected:
  // The table goes in before the counter is hooked up, so the setup itself cannot be counted.
  ScratchFileSystemTest() {
    memory_.add_file("d/t.dbf", "table");
    memory_.set_after_mutation([this] { ++mutations_; });
  }

  bool listed(const std::string& directory, const std::string& name) {
    auto entries = fs_.list(directory);
    // A listing that fails gives false, just like a name that is absent.
    return entries && std::any_of(entries.value().begin(), entries.value().end(),
                                  [&](const DirEntry& e) { return e.name == name; });
  }

  MemoryFileSystem memory_;
  // Holds a reference to memory_, so it must stay declared after it: members are built in order
  // and destroyed in reverse.
  ScratchFileSystem fs_{memory_, "~work.tmp"};
  int mutations_ = 0;
};

// A dry run makes its work file, fills it, reads it back, finds it listed and removes it,
// in any letter case, and the disk beneath never changes.
TEST_F(ScratchFileSystemTest, TheScratchNameLivesInMemoryOnly) {
  auto made = fs_.open("d/~WORK.tmp", OpenMode::create_new_locked);
  ASSERT_TRUE(made);
  // Starting at offset 3 in an empty file leaves bytes 0 to 2 unwritten; they must read back as
  // zeros.
  ASSERT_TRUE(made.value()->write_at(3, "abc", 3));
  ASSERT_TRUE(made.value()->sync());
  EXPECT_EQ(fs_.open("d/~WORK.tmp", OpenMode::create_new).status().code(), Errc::exists);
  auto again = fs_.open("d/~WORK.tmp", OpenMode::read_shared);
  ASSERT_TRUE(again);
  char bytes[6] = {};
  auto got = again.value()->read_at(0, bytes, sizeof bytes);
  ASSERT_TRUE(got);
  // The length 6 is explicit because the text begins with a NUL, which would otherwise end it at
  // once.
  EXPECT_EQ(std::string(bytes, got.value()), std::string("\0\0\0abc", 6));
  EXPECT_EQ(fs_.kind("d/~WORK.tmp"), FileKind::file);
  EXPECT_TRUE(listed("d", "~WORK.tmp"));
  EXPECT_FALSE(listed("", "~WORK.tmp"));
  // Both handles, made and again, are still open here, yet the name must go at once.
  EXPECT_TRUE(fs_.remove("d/~WORK.tmp"));
  EXPECT_EQ(fs_.kind("d/~WORK.tmp"), FileKind::none);
  EXPECT_FALSE(fs_.open("d/~WORK.tmp", OpenMode::read_shared));
  EXPECT_EQ(memory_.kind("d/~WORK.tmp"), FileKind::none);
  EXPECT_EQ(mutations_, 0);
}

// Everything else is read as it is and written not at all.
TEST_F(ScratchFileSystemTest, OtherFilesAreOnlyRead) {
  EXPECT_EQ(fs_.open("d/t.dbf", OpenMode::read_write_locked).status().code(), Errc::access);
  EXPECT_EQ(fs_.open("d/other.tmp", OpenMode::create_new).status().code(), Errc::access);
  EXPECT_EQ(fs_.remove("d/t.dbf").code(), Errc::access);
  // The scratch name as target does not make a rename allowed.
  EXPECT_EQ(fs_.rename("d/t.dbf", "d/~work.tmp").code(), Errc::access);
  auto table = fs_.open("d/t.dbf", OpenMode::read_locked);
  ASSERT_TRUE(table);
  char bytes[5] = {};
  auto got = table.value()->read_at(0, bytes, sizeof bytes);
  ASSERT_TRUE(got);
  EXPECT_EQ(std::string(bytes, got.value()), "table");
  EXPECT_EQ(mutations_, 0);
  EXPECT_EQ(memory_.contents("d/t.dbf").value(), "table");
}

}  // namespace
}  // namespace campofix::platform
