// The file tools on the real POSIX disk, in a fresh temporary directory each.
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/files/file_tools.h"
#include "platform/files/posix_file_system.h"

namespace campofix::platform {
namespace {

TEST(ListMatchingTest, WorksOnTheRealDiskWhateverItsListingOrder) {
  char pattern[] = "/tmp/campofix-list-XXXXXX";
  std::string root = ::mkdtemp(pattern);
  PosixFileSystem fs;
  for (const char* name : {"zeta.dbf", "Alfa.DBF", "beta.Dbf", ".h.dbf"}) {
    ASSERT_TRUE(write_whole(fs, root + "/" + name, ""));
  }
  // A directory whose name fits the pattern must stay out of the result, which holds plain files
  // alone.
  ASSERT_TRUE(fs.make_directory(root + "/sub.dbf", 0777));
  // The pattern matches whatever the letter case of the extension, passes over the dot name, and
  // the names come back sorted.
  EXPECT_EQ(list_matching(fs, root, "*.dbf").value(),
            (std::vector<std::string>{"Alfa.DBF", "beta.Dbf", "zeta.dbf"}));
  std::filesystem::remove_all(root);
}

TEST(CreateLogFileTest, NeverWritesThroughAnotherUsersLinkOnTheRealDisk) {
  char pattern[] = "/tmp/campofix-log-XXXXXX";
  const std::string root = ::mkdtemp(pattern);
  PosixFileSystem fs;
  ASSERT_TRUE(write_whole(fs, root + "/target", "their bytes"));
  const std::string link = root + "/error.log";
  ASSERT_EQ(::symlink((root + "/target").c_str(), link.c_str()), 0);
  // lchown changes the link itself, not its target. An ordinary user may not give it away, and
  // user 65534 would still own it, so neither can set up the case.
  if (::lchown(link.c_str(), 65534, 65534) != 0 || ::geteuid() == 65534) {
    // GTEST_SKIP returns from the test at once, so the directory has to go first.
    std::filesystem::remove_all(root);
    GTEST_SKIP() << "a link of another user cannot be made here";
  }
  auto file = create_log_file(fs, link, LogAccess::host_default);
  ASSERT_TRUE(file);
  // Looked at without following, the name must now be a plain file: the link was replaced, not
  // written through.
  EXPECT_EQ(fs.info(link, Links::not_followed).value().kind, FileKind::file);
  EXPECT_EQ(read_whole(fs, root + "/target").value(), "their bytes");
  std::filesystem::remove_all(root);
}

TEST(KeepAttributesTest, KeepsOwnerModeAndTimeOnTheRealDisk) {
  char pattern[] = "/tmp/campofix-keep-XXXXXX";
  const std::string root = ::mkdtemp(pattern);
  PosixFileSystem fs;
  ASSERT_TRUE(write_whole(fs, root + "/copy", "x"));
  const bool root_user = ::geteuid() == 0;
  // Only root can give a file to other ids, so an ordinary user checks with its own. The time is
  // 1600000000 s and 7 ns, so rounding to anything coarser than a nanosecond shows.
  const FileInfo original{FileKind::file, root_user ? 1234u : ::geteuid(),
                          root_user ? 4321u : ::getegid(), 0604, 1600000000000000007};
  EXPECT_TRUE(keep_attributes(fs, original, root + "/copy", true));
  const FileInfo got = fs.info(root + "/copy", Links::follow).value();
  EXPECT_EQ(got.owner, original.owner);
  EXPECT_EQ(got.group, original.group);
  EXPECT_EQ(got.mode, 0604u);
  EXPECT_EQ(got.modified_ns, original.modified_ns);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace campofix::platform
