/*
 * Checks both sides of the read-only wrapper over a MemoryFileSystem: calls that would change
 * something are refused without reaching it, and reading calls give its answers. A hook on the
 * memory counts the changes that get through, because an error code alone would not show that
 * nothing happened underneath.
 */
#include "platform/files/read_only_file_system.h"

#include <functional>

#include <gtest/gtest.h>

#include "testing/memory_file_system.h"

namespace campofix::platform {
namespace {

class ReadOnlyFileSystemTest : public testing::Test {
 protected:
  ReadOnlyFileSystemTest() {
    memory_.add_file("d/t.dbf", "table");
    memory_.add_directory("e");
    // Installed after the files are made, so that the set-up itself is not counted.
    memory_.set_after_mutation([this] { ++mutations_; });
  }

  // Runs a call on d/t.dbf opened through the wrapper; if the open fails, its status is returned
  // and the call never runs.
  Status open_and(OpenMode mode, const std::function<Status(File&)>& call) {
    auto file = fs_.open("d/t.dbf", mode);
    if (!file) return file.status();
    return call(*file.value());
  }

  MemoryFileSystem memory_;
  // Declared after memory_, which it refers to and which must outlive it.
  ReadOnlyFileSystem fs_{memory_};
  int mutations_ = 0;
};

TEST_F(ReadOnlyFileSystemTest, RefusesEveryCallThatCouldChangeTheDisk) {
  const std::vector<std::pair<const char*, std::function<Status()>>> calls = {
      {"create", [&] { return fs_.open("d/new", OpenMode::create).status(); }},
      {"create over", [&] { return fs_.open("d/t.dbf", OpenMode::create).status(); }},
      {"create new", [&] { return fs_.open("d/new", OpenMode::create_new).status(); }},
      {"create new locked",
       [&] { return fs_.open("d/new", OpenMode::create_new_locked).status(); }},
      {"read write", [&] { return fs_.open("d/t.dbf", OpenMode::read_write).status(); }},
      {"locked write", [&] { return fs_.open("d/t.dbf", OpenMode::read_write_locked).status(); }},
      {"write",
       [&] {
         // The reading mode lets the open succeed, so the refusal comes from the File and not from
         // open().
         return open_and(OpenMode::read_shared, [](File& f) { return f.write_at(0, "X", 1); });
       }},
      {"truncate",
       [&] { return open_and(OpenMode::read_locked, [](File& f) { return f.truncate(0); }); }},
      {"sync", [&] { return open_and(OpenMode::read_shared, [](File& f) { return f.sync(); }); }},
      {"remove", [&] { return fs_.remove("d/t.dbf"); }},
      {"make directory", [&] { return fs_.make_directory("d/ok", 0777); }},
      {"rename", [&] { return fs_.rename("d/t.dbf", "d/u.dbf"); }},
      {"sync directory", [&] { return fs_.sync_directory("d"); }},
      {"owner", [&] { return fs_.set_owner("d/t.dbf", 1, 1); }},
      {"mode", [&] { return fs_.set_mode("d/t.dbf", 0600); }},
      {"time", [&] { return fs_.set_modified("d/t.dbf", 1); }},
  };
  for (const auto& [what, call] : calls) EXPECT_EQ(call().code(), Errc::access) << what;
  // The refusals must have come before the inner file system was touched, so the count, the
  // contents and the absent names are checked there directly.
  EXPECT_EQ(mutations_, 0);
  EXPECT_EQ(memory_.contents("d/t.dbf").value(), "table");
  EXPECT_EQ(memory_.kind("d/new"), FileKind::none);
  EXPECT_EQ(memory_.kind("d/ok"), FileKind::none);
}

TEST_F(ReadOnlyFileSystemTest, PassesReadsListingsAndTheLockOn) {
  auto file = fs_.open("d/t.dbf", OpenMode::read_locked);
  ASSERT_TRUE(file);
  char bytes[5];
  ASSERT_EQ(file.value()->read_at(0, bytes, 5).value(), 5u);
  EXPECT_EQ(std::string(bytes, 5), "table");
  EXPECT_EQ(file.value()->size().value(), 5u);
  // Asked of the memory itself: the lock taken through the wrapper must be held there, and it
  // lasts while `file` is alive.
  EXPECT_EQ(memory_.open("d/t.dbf", OpenMode::read_write_locked).status().code(), Errc::busy);
  EXPECT_EQ(fs_.kind("e"), FileKind::directory);
  EXPECT_EQ(fs_.list("d").value().size(), 1u);
  EXPECT_EQ(fs_.open("d/none", OpenMode::read_shared).status().code(), Errc::not_found);
  // `file` is still open here, yet it does not count as a holder elsewhere; the separate hold made
  // on the memory below does.
  EXPECT_EQ(fs_.open_elsewhere("d/t.dbf"), Holders::none);
  ASSERT_TRUE(memory_.hold_open("d/t.dbf"));
  EXPECT_EQ(fs_.open_elsewhere("d/t.dbf"), Holders::some);
}

}  // namespace
}  // namespace campofix::platform
