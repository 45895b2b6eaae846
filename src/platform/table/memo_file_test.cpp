/*
 * Checks how a MemoFile finds, reads and appends memos, on files held in memory. Each fixture test
 * builds raw bytes, a header block and what follows it, and hands them to load, which stores them
 * as M.DBT and opens a MemoFile on them. The tests then compare the texts read back and, after a
 * flush, the bytes of the file itself.
 */
#include "platform/table/memo_file.h"

#include <gtest/gtest.h>

#include "testing/memory_file_system.h"

namespace campofix::platform {
namespace {

class MemoFileTest : public testing::Test {
 protected:
  MemoFile& load(std::string bytes) {
    fs_.add_file("M.DBT", bytes);
    memo_ = std::make_unique<MemoFile>(std::move(fs_.open("M.DBT", OpenMode::read_write).value()));
    EXPECT_TRUE(memo_->load());
    return *memo_;
  }
  static std::string header(std::uint8_t next) {
    std::string h(512, '\0');
    h[0] = static_cast<char>(next);
    return h;
  }
  std::string read(std::uint64_t block) { return memo_->read(block).value(); }

  MemoryFileSystem fs_;
  std::unique_ptr<MemoFile> memo_;
};

TEST_F(MemoFileTest, ReadsUpToTheFirstEndMark) {
  std::string body = "um\x1A\x1A";
  body.resize(512, '\0');
  body += "dois\x1Aresto";
  load(header(3) + body);
  EXPECT_EQ(read(1), "um");
  EXPECT_EQ(read(2), "dois");
}

TEST_F(MemoFileTest, NeverReadsTheHeaderOrPastTheEnd) {
  // The file has 515 bytes, so block 1 is its last and block 2 would start past the end.
  load(header(2) + "x\x1A\x1A");
  EXPECT_EQ(read(0), "");
  EXPECT_EQ(read(2), "");
  EXPECT_EQ(read(std::uint64_t{1} << 40), "");
}

TEST_F(MemoFileTest, MemoWithoutEndMarkRunsToTheEndOfTheFile) {
  // Longer than the 64 KiB window, so the first read refills it several times; block 100 then lies
  // before the window, which has to move back.
  const std::string big(200 * 1024, 'x');
  load(header(0) + big);
  EXPECT_EQ(read(1), big);
  EXPECT_EQ(read(100), big.substr(99 * 512));
}

TEST_F(MemoFileTest, AppendsAtTheEndWhateverTheHeaderSays) {
  std::string old = "velho\x1A\x1A";
  old.resize(188, '\0');
  MemoFile& memo = load(header(1) + old);
  // The header says 1, but the 700 bytes reach into block 1, so the memo goes to block 2.
  EXPECT_EQ(memo.append("novo").value(), 2u);
  EXPECT_EQ(memo.append(std::string(600, 'z')).value(), 3u);
  EXPECT_EQ(read(2), "novo");
  ASSERT_TRUE(memo.flush());
  const std::string bytes = fs_.contents("M.DBT").value();
  EXPECT_EQ(bytes.size(), 512u * 5);
  // The 600 letters and their end marks fill blocks 3 and 4, which leaves 5 as the next free
  // block.
  EXPECT_EQ(bytes[0], 5);
  EXPECT_EQ(bytes.substr(512, 7), "velho\x1A\x1A");
  EXPECT_EQ(bytes.substr(1024, 8), std::string("novo\x1A\x1A\0\0", 8));
  EXPECT_EQ(read(1), "velho");
  EXPECT_EQ(read(3), std::string(600, 'z'));
}

TEST(MemoFileShapeTest, NewFileIsOneHeaderBlock) {
  const std::string bytes = MemoFile::empty_file();
  EXPECT_EQ(bytes.size(), 512u);
  EXPECT_EQ(bytes[0], 1);
  EXPECT_EQ(bytes.find_first_not_of('\0', 1), std::string::npos);
}

}  // namespace
}  // namespace campofix::platform
