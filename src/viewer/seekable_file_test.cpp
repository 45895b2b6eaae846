/*
 * Checks the seek rule by itself and then as the real file follows it. A table feeds seek_target
 * plain numbers with no file behind them. The next test opens RealFile over an in-memory file
 * system and walks it, where a step starts from the offset the last one left, so their order
 * matters. The final one checks the error of a failed open.
 */
#include "viewer/seekable_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/memory_file_system.h"

namespace campofix::viewer {
namespace {

struct SeekCase {
  std::int64_t current;
  std::int64_t size;
  std::int64_t offset;
  SeekFrom from;
  std::int64_t result;
};

TEST(SeekableFileTest, SeeksFromStartCurrentAndEnd) {
  // A refused seek expects the current offset back: 3 - 4 and 17 - 18 both give -1, so both cases
  // stay at 3.
  const std::vector<SeekCase> cases = {
      {5, 17, 11, SeekFrom::start, 11},  {11, 17, -2, SeekFrom::current, 9},
      {3, 17, 0, SeekFrom::end, 17},     {3, 17, -5, SeekFrom::end, 12},
      {3, 17, 0, SeekFrom::current, 3},  {3, 17, 40, SeekFrom::start, 40},
      {3, 17, -4, SeekFrom::current, 3},                                // before the start: refused
      {3, 17, -18, SeekFrom::end, 3},    {3, -1, 0, SeekFrom::end, 3},  // size unknown
  };
  for (const SeekCase& c : cases) {
    EXPECT_EQ(seek_target(c.current, c.size, c.offset, c.from), c.result)
        << c.current << " " << c.offset << " " << static_cast<int>(c.from);
  }
}

TEST(SeekableFileTest, RealFileReadsSharedFromItsOffset) {
  platform::MemoryFileSystem fs;
  fs.add_file("log.txt", "AAA\r\nBB\r\n");
  auto opened = RealFile::open(fs, "log.txt");
  ASSERT_TRUE(opened);
  SeekableFile& file = *opened.value();
  // The first line takes 5 bytes with its CR LF and the second 4, so the end is 9 and 9 - 4 = 5 is
  // the first B.
  EXPECT_EQ(file.seek(0, SeekFrom::end), 9);
  EXPECT_EQ(file.seek(-4, SeekFrom::current), 5);
  char buffer[16] = {};
  EXPECT_EQ(file.read(buffer, 16), 4);
  EXPECT_EQ(std::string(buffer, 4), "BB\r\n");
  EXPECT_EQ(file.seek(0, SeekFrom::current), 9);
  EXPECT_EQ(file.read(buffer, 16), 0);
  file.seek(0, SeekFrom::start);
  // Nine bytes lie ahead here, so the 0 comes from the count alone.
  EXPECT_EQ(file.read(buffer, -3), 0);
  EXPECT_EQ(file.seek(0, SeekFrom::current), 0);
  // The viewer's open does not keep other openers out.
  EXPECT_TRUE(fs.open("log.txt", platform::OpenMode::read_write_locked));
}

TEST(SeekableFileTest, RealFileOpenFailsForAMissingFile) {
  platform::MemoryFileSystem fs;
  auto opened = RealFile::open(fs, "missing.txt");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.status().code(), platform::Errc::not_found);
}

}  // namespace
}  // namespace campofix::viewer
