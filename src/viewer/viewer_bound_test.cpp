/*
 * Measures how much of a file the viewer reads, using a generated log of about 1 GB whose bytes
 * are computed from their offsets. The harness records the running read and byte counts at the
 * waits for a key, so the difference between two neighbouring waits is the cost of one key. The
 * bounds depend on the page and the chunk size, not on the file's length.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/console/keys.h"
#include "testing/memory_file.h"
#include "testing/viewer_harness.h"
#include "testing/viewer_pages.h"
#include "viewer/line_reader.h"

namespace campofix::viewer {
namespace {

namespace keys = platform::keys;
using test_support::ViewerHarness;

// The rows between the title row and the bottom row of a 25-row console.
constexpr std::int64_t kPage = 23;

// A run log of about 1 GB without a byte of it in memory: CR LF, then lines of
// `text_length` bytes "line 000000042 ...." each ended by CR LF, then 0x1A.
std::unique_ptr<SeekableFile> huge_run_log(std::int64_t text_length) {
  const std::int64_t line = text_length + 2;
  const std::int64_t lines = 1'000'000'000 / line;
  // For 78 bytes of text a line takes 80, which gives 12,500,000 lines and a size of
  // 1,000,000,003.
  const std::int64_t size = 2 + lines * line + 1;
  return std::make_unique<GeneratedFile>(size, [=](std::int64_t offset) -> char {
    if (offset < 2) return offset == 0 ? '\r' : '\n';
    if (offset == size - 1) return '\x1A';
    const std::int64_t k = (offset - 2) / line;
    const std::int64_t j = (offset - 2) % line;
    if (j == text_length) return '\r';
    if (j == text_length + 1) return '\n';
    if (j < 5) return "line "[j];
    if (j < 14) {
      std::int64_t digits = k;
      for (std::int64_t d = 13; d > j; --d) digits /= 10;
      return static_cast<char>('0' + digits % 10);
    }
    return '.';
  });
}

TEST(ViewerBoundTest, EveryKeyReadsAtMostAPageAndFiveChunksOfAGigabyte) {
  const std::vector<int> presses = {keys::kEnd,  keys::kPgUp, keys::kPgUp, keys::kPgDn,
                                    keys::kDown, keys::kHome, keys::kPgDn, keys::kRight,
                                    keys::kF1,   keys::kEnd,  keys::kHome};
  for (std::int64_t text_length : {78, 600}) {
    SCOPED_TRACE("lines of " + std::to_string(text_length) + " bytes");
    ViewerHarness h;
    for (int key : presses) h.press({key});
    h.press({keys::kEsc});
    h.run_file([=] { return huge_run_log(text_length); });

    const auto& waits = h.terminal.waits;
    // One wait comes before the first key and one after each press; Esc ends the run without
    // another.
    ASSERT_EQ(waits.size(), presses.size() + 1);
    EXPECT_LE(waits[0].counts.reads, kPage);
    for (std::size_t k = 1; k < waits.size(); ++k) {
      SCOPED_TRACE("key " + std::to_string(k));
      EXPECT_LE(waits[k].counts.reads - waits[k - 1].counts.reads, kPage + kMaxRewindPasses);
      EXPECT_LE(waits[k].counts.bytes - waits[k - 1].counts.bytes,
                (kPage + kMaxRewindPasses) * kChunkSize);
    }
    EXPECT_LE(h.counts.largest, kChunkSize);
    EXPECT_TRUE(h.counts.closed);
  }
}

TEST(ViewerBoundTest, EndOfAGigabyteRunLogShowsItsLastLines) {
  ViewerHarness h;
  h.press({keys::kEnd, keys::kEsc});
  h.run_file([] { return huge_run_log(78); });
  const platform::Screen& screen = h.terminal.waits[1].screen;
  // Numbering starts at 0, so the last of 12,500,000 lines is 12499999, and row 1, 22 rows higher,
  // shows 12499977. The end mark takes no row here.
  EXPECT_EQ(screen.text_row(23).substr(2, 15), "line 012499999.");
  EXPECT_EQ(screen.text_row(1).substr(2, 15), "line 012499977.");
}

TEST(ViewerBoundTest, AShortPageStopsReadingAtTheEndOfTheFile) {
  ViewerHarness h;
  h.press({keys::kEsc});
  h.run(test_support::text_file({"one", "two", "three"}));
  // Three lines cost three reads; the 20 rows below them are left empty without asking the file
  // again.
  EXPECT_EQ(h.terminal.waits[0].counts.reads, 3);
}

}  // namespace
}  // namespace campofix::viewer
