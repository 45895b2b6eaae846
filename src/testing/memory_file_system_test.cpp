/*
 * Pins down how the in-memory file system behaves, so that tests which use it in place of a disk
 * can rely on it. Each test fills a tree of its own, acts on it through file system calls and
 * reads the outcome back by content, kind, info or error code. Two views of a tree matter here:
 * the live one, and the durable one, which holds what was synced. The last test drives one tree
 * from two threads through a counting wrapper.
 */
#include "testing/memory_file_system.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/files/file_tools.h"
#include "testing/faulty_file_system.h"

namespace campofix::platform {
namespace {

// A missing file reads as "<missing>" and an empty one as "", so a comparison can tell the two
// apart.
std::string text_of(const MemoryFileSystem& fs, const std::string& path) {
  auto bytes = fs.contents(path);
  return bytes ? bytes.value() : "<missing>";
}

TEST(MemoryFileSystemTest, PathSpellingsNameOneFile) {
  MemoryFileSystem fs;
  fs.add_file("a/b.txt", "x");
  EXPECT_EQ(text_of(fs, "/a/b.txt"), "x");
  EXPECT_EQ(text_of(fs, "./a//b.txt"), "x");
  // No directory a/c was added: the ".." cancels the part before it by spelling, without looking
  // it up.
  EXPECT_EQ(text_of(fs, "a/c/../b.txt"), "x");
}

TEST(MemoryFileSystemTest, DurableSnapshotLeavesOutUnsyncedWritesAndRenames) {
  MemoryFileSystem fs;
  fs.add_file("d/old.dbf", "original");
  auto file = fs.open("d/old.dbf", OpenMode::read_write);
  ASSERT_TRUE(file);
  // Both texts are 8 bytes long, so the write at offset 0 replaces the whole content and leaves no
  // tail of the old one.
  ASSERT_TRUE(file.value()->write_at(0, "CHANGED!", 8));
  ASSERT_TRUE(fs.rename("d/old.dbf", "d/new.dbf"));

  // Neither the write nor the rename is synced yet, so the durable view has the old name with the
  // old bytes, while the plain snapshot below has the new name and bytes.
  MemoryFileSystem cut = fs.durable_snapshot();
  EXPECT_EQ(text_of(cut, "d/old.dbf"), "original");
  EXPECT_EQ(cut.kind("d/new.dbf"), FileKind::none);
  EXPECT_EQ(text_of(fs.snapshot(), "d/new.dbf"), "CHANGED!");

  // The handle opened under the old name still reaches the file after the rename. Syncing it makes
  // the bytes durable, and syncing the directory makes the change of name durable; both are needed
  // for the result below.
  ASSERT_TRUE(file.value()->sync());
  ASSERT_TRUE(fs.sync_directory("d"));
  cut = fs.durable_snapshot();
  EXPECT_EQ(cut.kind("d/old.dbf"), FileKind::none);
  EXPECT_EQ(text_of(cut, "d/new.dbf"), "CHANGED!");
}

TEST(MemoryFileSystemTest, NewFileIsDurableOnlyAfterItsDataAndDirectoryAreSynced) {
  MemoryFileSystem fs;
  fs.add_directory("d");
  auto file = fs.open("d/new", OpenMode::create_new);
  ASSERT_TRUE(file);
  ASSERT_TRUE(file.value()->write_at(0, "abc", 3));
  // The directory sync makes the name durable but not the data, so the snapshot holds an empty
  // file: "" and not "<missing>".
  ASSERT_TRUE(fs.sync_directory("d"));
  EXPECT_EQ(text_of(fs.durable_snapshot(), "d/new"), "");
  ASSERT_TRUE(file.value()->sync());
  EXPECT_EQ(text_of(fs.durable_snapshot(), "d/new"), "abc");
}

TEST(MemoryFileSystemTest, HookRunsAfterEachMutatingCallOnly) {
  MemoryFileSystem fs;
  fs.add_file("a", "1");
  int calls = 0;
  fs.set_after_mutation([&] { ++calls; });
  {
    // The block closes the file before the count is compared, so a close that ran the hook would
    // show up there.
    auto file = fs.open("a", OpenMode::read_write);
    ASSERT_TRUE(file);
    char byte;
    ASSERT_TRUE(file.value()->read_at(0, &byte, 1));
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(file.value()->write_at(0, "2", 1));
    ASSERT_TRUE(file.value()->sync());
  }
  ASSERT_TRUE(fs.list("."));
  // The two calls are the write and the sync. Opening an existing file, reading it and listing the
  // directory add nothing.
  EXPECT_EQ(calls, 2);
  // A mutating call that fails runs the hook as well, so the count goes from 2 to 3.
  EXPECT_EQ(fs.remove("missing").code(), Errc::not_found);
  EXPECT_EQ(calls, 3);
}

TEST(MemoryFileSystemTest, HeldLockMakesLockedOpenBusyUntilReleased) {
  MemoryFileSystem fs;
  fs.add_file("t.dbf", "");
  ASSERT_TRUE(fs.hold_lock("t.dbf"));
  EXPECT_EQ(fs.open("t.dbf", OpenMode::read_write_locked).status().code(), Errc::busy);
  // The held lock stands in the way of a locked open but not of a shared read.
  EXPECT_TRUE(fs.open("t.dbf", OpenMode::read_shared));
  ASSERT_TRUE(fs.release_lock("t.dbf"));
  EXPECT_TRUE(fs.open("t.dbf", OpenMode::read_write_locked));
}

TEST(MemoryFileSystemTest, FileHeldOpenElsewhereStillOpensLockedUntilReleased) {
  MemoryFileSystem fs;
  fs.add_file("t.dbf", "");
  EXPECT_EQ(fs.open_elsewhere("t.dbf"), Holders::none);
  ASSERT_TRUE(fs.hold_open("t.dbf"));
  // The other spelling finds the same hold, so holds follow the file and not the text of the path.
  EXPECT_EQ(fs.open_elsewhere("./t.dbf"), Holders::some);
  EXPECT_TRUE(fs.open("t.dbf", OpenMode::read_write_locked));
  // Passing Holders::none takes the hold back.
  ASSERT_TRUE(fs.hold_open("t.dbf", Holders::none));
  EXPECT_EQ(fs.open_elsewhere("t.dbf"), Holders::none);
  // Asking about a missing file answers none, while placing a hold on one is an error.
  EXPECT_EQ(fs.open_elsewhere("missing.dbf"), Holders::none);
  EXPECT_EQ(fs.hold_open("missing.dbf").code(), Errc::not_found);
}

TEST(MemoryFileSystemTest, ReadOnlyFileRefusesWritingButCanBeRemoved) {
  MemoryFileSystem fs;
  fs.add_file("r.dbf", "x");
  ASSERT_TRUE(fs.set_read_only("r.dbf"));
  for (OpenMode mode : {OpenMode::read_write, OpenMode::read_write_locked, OpenMode::create}) {
    EXPECT_EQ(fs.open("r.dbf", mode).status().code(), Errc::access);
  }
  EXPECT_TRUE(fs.open("r.dbf", OpenMode::read_shared));
  // OpenMode::create is among the refused modes, so this also checks that the refusal came before
  // the content was touched.
  EXPECT_EQ(text_of(fs, "r.dbf"), "x");
  EXPECT_TRUE(fs.remove("r.dbf"));
}

TEST(MemoryFileSystemTest, DurableSnapshotSurvivesADirectoryMovedIntoItsOldChild) {
  MemoryFileSystem fs;
  fs.add_directory("p/q");
  ASSERT_TRUE(fs.rename("p/q", "q"));
  // The root and q are synced but p is not, although q was moved out of it. If the durable state
  // still listed q under p, then with p now under q the two would contain each other, and a plain
  // walk down the tree would not end.
  ASSERT_TRUE(fs.sync_directory("."));
  ASSERT_TRUE(fs.rename("p", "q/p"));
  ASSERT_TRUE(fs.sync_directory("q"));
  MemoryFileSystem cut = fs.durable_snapshot();
  EXPECT_EQ(cut.kind("q/p"), FileKind::directory);
}

TEST(MemoryFileSystemTest, AnOrdinaryUserChangesOnlyWhatItOwnsAndGivesNothingAway) {
  MemoryFileSystem fs;
  // Added before the running user changes, so user 1000 does not own it and is refused its mode
  // below.
  fs.add_file("root.dbf", "x");
  fs.set_running_user(1000, 100);
  fs.add_file("mine.dbf", "x");
  EXPECT_EQ(fs.info("mine.dbf", Links::follow).value().owner, 1000u);
  // Group 100 is the running user's own, so the change is allowed. Another owner (1001) and a
  // group that is not the user's (0) are refused below.
  EXPECT_TRUE(fs.set_owner("mine.dbf", FileSystem::kUnchanged, 100));
  EXPECT_EQ(fs.set_owner("mine.dbf", 1001, FileSystem::kUnchanged).code(), Errc::access);
  EXPECT_EQ(fs.set_owner("mine.dbf", FileSystem::kUnchanged, 0).code(), Errc::access);
  EXPECT_EQ(fs.set_mode("root.dbf", 0600).code(), Errc::access);
  EXPECT_TRUE(fs.set_mode("mine.dbf", 0600));
  // User 0 may give the file to any owner and group, which user 1000 was refused above.
  fs.set_running_user(0, 0);
  EXPECT_TRUE(fs.set_owner("mine.dbf", 1001, 5));
  EXPECT_EQ(fs.info("mine.dbf", Links::follow).value().owner, 1001u);
}

TEST(MemoryFileSystemTest, LinksInALoopEndTheLookup) {
  MemoryFileSystem fs;
  fs.add_link("a", "b");
  fs.add_link("b", "a");
  // Following the links goes from a to b and back to a. The lookup gives up: kind finds nothing,
  // and open reports io instead of creating a file. Looking at the link itself, not followed,
  // still works.
  EXPECT_EQ(fs.kind("a"), FileKind::none);
  EXPECT_EQ(fs.open("a", OpenMode::create).status().code(), Errc::io);
  EXPECT_EQ(fs.info("a", Links::not_followed).value().kind, FileKind::link);
}

TEST(MemoryFileSystemTest, HeldDirectoryCannotBeLocked) {
  MemoryFileSystem fs;
  fs.add_directory("firma1");
  ASSERT_TRUE(fs.hold_lock("firma1"));
  EXPECT_EQ(fs.lock_directory("firma1").status().code(), Errc::busy);
  ASSERT_TRUE(fs.release_lock("firma1"));
  EXPECT_TRUE(fs.lock_directory("firma1"));
}

}  // namespace
}  // namespace campofix::platform

namespace campofix::platform {
namespace {

// The backup copies and the rebuild make their calls at once on one tree: every call is
// whole, every mutation is counted, the faulty file system's count included.
TEST(MemoryFileSystemThreadsTest, TwoThreadsWorkOnOneTreeAndEveryCallIsCounted) {
  MemoryFileSystem memory;
  memory.add_directory("d");
  // A plain int, although both threads cause the hook to run: the total is right only if the file
  // system runs the hook for one call at a time. It is read after both joins.
  int mutations = 0;
  memory.set_after_mutation([&] { ++mutations; });
  FaultyFileSystem faulty(memory);
  // A failed ASSERT returns from this lambda only, so the other thread goes on and the totals
  // below come out short as well.
  const auto work = [&faulty](const std::string& name) {
    auto file = faulty.open("d/" + name, OpenMode::create_new);
    ASSERT_TRUE(file);
    for (int i = 0; i < 200; ++i) {
      // Block i is 64 times one letter, going round after z: i = 27 writes "b" from offset 1728.
      // The 200 blocks make 12800 bytes.
      const std::string bytes(64, static_cast<char>('a' + i % 26));
      ASSERT_TRUE(file.value()->write_at(static_cast<std::uint64_t>(i) * 64, bytes.data(), 64));
      ASSERT_TRUE(faulty.list("d"));
    }
    ASSERT_TRUE(file.value()->sync());
    ASSERT_TRUE(faulty.rename("d/" + name, "d/" + name + ".done"));
  };
  std::thread first(work, "one");
  std::thread second(work, "two");
  first.join();
  second.join();
  // For each thread one creating open, 200 writes, then the sync and the rename: 203 calls, 406
  // for both. The 200 listings do not count.
  EXPECT_EQ(mutations, 2 * (1 + 200 + 2));
  EXPECT_EQ(faulty.mutating_calls(), 2u * (1 + 200 + 2));
  // Both threads write the same blocks, so a block lost from or misplaced in one file makes the
  // two differ.
  EXPECT_EQ(memory.contents("d/one.done").value(), memory.contents("d/two.done").value());
}

}  // namespace
}  // namespace campofix::platform
