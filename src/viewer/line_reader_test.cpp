/*
 * Checks forward and backward line reading on small in-memory files, comparing the text, the
 * handle's final offset and the number of reads. Many cases sit around the 512-byte chunk and the
 * 2-byte terminator, where one byte changes the outcome. The handle is placed before a call
 * because both functions work from where it stands. The last test uses a huge file whose bytes are
 * computed from their offset.
 */
#include "viewer/line_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testing/counting_file.h"
#include "testing/memory_file.h"

namespace campofix::viewer {
namespace {

// AAA, BB, an empty line and CCCC, starting at 0, 5, 9 and 11; 17 bytes.
const std::string kSeventeen = "AAA\r\nBB\r\n\r\nCCCC\r\n";

// Lines of the given length plus CR LF, so line i starts at i * (length + 2).
std::string lines(int count, int length) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += std::string(length, 'x') + "\r\n";
  return bytes;
}

struct ReadCase {
  const char* name;
  std::string bytes;
  std::int64_t start;
  std::string text;
  // An empty text alone is ambiguous: an empty line moves the handle 2 bytes, a missing terminator
  // moves it past everything read.
  std::int64_t handle_after;
};

TEST(FreadlineTest, GivesTheLineAndLeavesTheHandleWhereTheRulesSay) {
  // The 512-byte chunk just holds a 510-byte line with its CR LF. At 511 bytes it ends on the CR
  // alone, so no pair is found and the next read starts with the LF: 512 + 5 + 2 = 519.
  const std::string long510 = std::string(510, 'a') + "\r\nnext\r\n";
  const std::string long511 = std::string(511, 'a') + "\r\nnext\r\n";
  // Two letters show which part is lost: the first read drops the 512 a's, the next gives the 88
  // b's.
  const std::string long600 = std::string(512, 'a') + std::string(88, 'b') + "\r\nnext\r\n";
  const std::string lf_only = std::string(1000, 'y') + "\n";
  const std::vector<ReadCase> cases = {
      {"first line", kSeventeen, 0, "AAA", 5},
      {"second line", kSeventeen, 5, "BB", 9},
      {"empty line", kSeventeen, 9, "", 11},
      {"at the end", kSeventeen, 17, "", 17},
      {"unended last line", "AB\r\nCD", 4, "", 6},
      {"run log start", "\r\nAB\r\n\x1A", 0, "", 2},
      {"run log line", "\r\nAB\r\n\x1A", 2, "AB", 6},
      {"run log end mark", "\r\nAB\r\n\x1A", 6, "", 7},
      {"510 bytes whole", long510, 0, std::string(510, 'a'), 512},
      {"511 bytes empty", long511, 0, "", 512},
      {"rest of 511 begins with LF", long511, 512, "\nnext", 519},
      {"600 bytes empty", long600, 0, "", 512},
      {"rest of 600 is its last 88", long600, 512, std::string(88, 'b'), 602},
      {"lone CR and LF are bytes", "a\rb\nc\r\n", 0, "a\rb\nc", 7},
      {"LF-only lines, long", lf_only, 0, "", 512},
      {"LF-only lines, short", "aa\nbb\ncc\n", 0, "", 9},
      {"empty file", "", 0, "", 0},
      {"only the byte 26", "\x1A", 0, "", 1},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(c.bytes);
    file.seek(c.start, SeekFrom::start);
    EXPECT_EQ(FREADLINE(file), c.text);
    EXPECT_EQ(file.seek(0, SeekFrom::current), c.handle_after);
  }
}

TEST(FreadlineTest, ReadsOneChunkOfTheLimit) {
  ReadCounts counts;
  CountingFile file(std::make_unique<MemoryFile>(lines(3, 600)), counts);
  EXPECT_EQ(FREADLINE(file), "");
  EXPECT_EQ(counts.reads, 1);
  EXPECT_EQ(counts.largest, kChunkSize);

  file.seek(0, SeekFrom::start);
  EXPECT_EQ(FREADLINE(file, 3), "");
  EXPECT_EQ(file.seek(0, SeekFrom::current), 3);
}

struct RewindCase {
  const char* name;
  std::string bytes;
  std::int64_t count;
  std::int64_t position;
  std::int64_t result;
  std::int64_t reads;  // chunks read
};

TEST(RewindTest, MovesBackByTerminatorsWithinFivePasses) {
  // From 602 the chunk covers bytes 88 to 599, all a's, so each of the five passes ends back at
  // 602.
  const std::string after_long = std::string(600, 'a') + "\r\nx\r\n";
  // From 515 the chunk starts at 1, exactly on the CR LF that ends the line before, so the result
  // is 1 + 2 = 3.
  const std::string after_510 = "a\r\n" + std::string(510, 'b') + "\r\nc\r\n";
  // With 80 bytes a line a chunk holds six terminators, so 23 lines take 6 + 6 + 6 + 5. Position
  // 514 reads a full chunk without the file-start test, while 513 takes the short branch and falls
  // back to 0. At the run log's end the last two bytes are skipped as if they were a terminator,
  // so the search from 7 lands on 2. At positions 0 and 1 the length asked for is negative, yet
  // the call counts as one read.
  const std::vector<RewindCase> cases = {
      {"one line back", kSeventeen, 1, 11, 9, 1},
      {"from the end to the last line", kSeventeen, 1, 17, 11, 1},
      {"more lines than lie before", kSeventeen, 3, 11, 0, 2},
      {"blanks belong to the chunk", "AAA\r\nBB  \r\nCC\r\n", 1, 11, 5, 1},
      {"300-byte lines: five passes, five lines", lines(50, 300), 23, 40 * 302, 35 * 302, 5},
      {"78-byte lines: a page in four passes", lines(50, 78), 23, 40 * 80, 17 * 80, 4},
      {"file begins with a terminator", "\r\nAB\r\n\x1A", 1, 2, 0, 1},
      {"run log end: the line before the mark", "\r\nAB\r\n\x1A", 1, 7, 2, 1},
      {"after a long line: no progress", after_long, 1, 602, 602, 5},
      {"at 514 after a 512-byte line: no progress", std::string(512, 'a') + "\r\nx", 1, 514, 514,
       5},
      {"after a long line near the start: file start", std::string(511, 'a') + "\r\nx", 1, 513, 0,
       1},
      {"a 510-byte line is found", after_510, 1, 515, 3, 1},
      {"LF-only from far: no progress", std::string(999, 'y') + "\n", 1, 1000, 1000, 5},
      {"LF-only from near: file start", std::string(299, 'y') + "\n", 1, 300, 0, 1},
      {"empty file", "", 1, 0, 0, 1},
      {"only the byte 26", "\x1A", 1, 1, 0, 1},
      {"count 0 does nothing", kSeventeen, 0, 11, 11, 0},
      {"negative count does nothing", kSeventeen, -2, 11, 11, 0},
  };
  for (const RewindCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReadCounts counts;
    CountingFile file(std::make_unique<MemoryFile>(c.bytes), counts);
    // REWIND seeks relative to the handle, so the handle must already stand at the position passed
    // in.
    file.seek(c.position, SeekFrom::start);
    EXPECT_EQ(REWIND(file, c.count, c.position), c.result);
    EXPECT_EQ(file.seek(0, SeekFrom::current), c.result);
    EXPECT_EQ(counts.reads, c.reads);
    EXPECT_LE(counts.largest, kChunkSize);
  }
}

TEST(RewindTest, ReadsAtMostFiveChunksOfAGigabyteFile) {
  // 1 GB of 400-byte lines (398 bytes and the terminator): each chunk holds one
  // terminator, so each pass goes back one line.
  constexpr std::int64_t kLine = 400;
  constexpr std::int64_t kSize = 2'500'000 * kLine;
  ReadCounts counts;
  CountingFile file(std::make_unique<GeneratedFile>(kSize,
                                                    [](std::int64_t offset) {
                                                      const std::int64_t at = offset % kLine;
                                                      return at == kLine - 2   ? '\r'
                                                             : at == kLine - 1 ? '\n'
                                                                               : 'z';
                                                    }),
                    counts);
  file.seek(0, SeekFrom::end);
  // The pass limit ends the search 18 lines short of the 23 asked for.
  EXPECT_EQ(REWIND(file, 23, kSize), kSize - 5 * kLine);
  EXPECT_EQ(counts.reads, 5);
  EXPECT_LE(counts.bytes, 5 * kChunkSize);
}

}  // namespace
}  // namespace campofix::viewer
