// The memo file's kinds of damage, each with its figures and the records it touches, as the
// open measures them: a table of four records against its memo file, each case damaging one
// or the other.
#include <gtest/gtest.h>

#include <functional>

#include "platform/table/table_engine.h"
#include "testing/dbf_builder.h"
#include "testing/memory_engine_fixture.h"

namespace campofix::platform {
namespace {

using test_support::DbfBuilder;
using test_support::DbfImage;

// Records 1, 2 and 4 refer to blocks 1, 2 and 3 (the last memo two blocks long, up to block
// 4); record 3 to none. A header of 97, records of 15: record r's reference at 97 + 15(r-1) + 5.
DbfImage four_records() {
  return DbfBuilder()
      .field("A", 'C', 4)
      .field("OBS", 'M', 10)
      .record({"a", "primeira"})
      .record({"b", "segunda"})
      .record({"c", ""})
      .record({"d", std::string(600, 'q')})
      .build();
}

void refer(DbfImage& t, int record, const std::string& reference) {
  t.dbf.replace(97 + 15 * static_cast<std::size_t>(record - 1) + 5, 10, reference);
}

struct MemoKindCase {
  const char* what;
  std::function<void(DbfImage&)> damage;
  bool memo_file;  // T.DBT is there
  std::vector<DamageKind> kinds;
  // The records each kind touches, by its first and last numbers.
  std::vector<std::vector<RecordRun>> touched;
  bool repairable;
};

class MemoKindTest : public test_support::MemoryEngineFixture,
                     public ::testing::WithParamInterface<MemoKindCase> {};

TEST_P(MemoKindTest, NamesEachKindWithTheRecordsItTouches) {
  const MemoKindCase& c = GetParam();
  DbfImage image = four_records();
  c.damage(image);
  fs_.add_file("T.DBF", image.dbf);
  if (c.memo_file) fs_.add_file("T.DBT", image.dbt);
  ASSERT_TRUE(engine_.open_in("", "T.DBF", false, {}, MissingMemo::damage));
  const SizeFit fit = engine_.size_fit();
  EXPECT_EQ(fit.kinds(), c.kinds);
  ASSERT_EQ(c.touched.size(), c.kinds.size());
  for (std::size_t k = 0; k < c.kinds.size(); ++k) {
    const DamagedRecords* records = fit.records_of(c.kinds[k]);
    const std::vector<RecordRun> runs = records ? records->runs : std::vector<RecordRun>{};
    EXPECT_EQ(runs, c.touched[k]) << kind_word(c.kinds[k]);
  }
  EXPECT_EQ(fit.repairable(), c.repairable);
  EXPECT_TRUE(fit.fits());  // the records are where the header says
  std::uint64_t read = 0;
  for (engine_.go_top(); !engine_.eof(); engine_.skip()) ++read;
  EXPECT_EQ(read, 4u);
  EXPECT_TRUE(errors_.seen().empty());
}

using K = DamageKind;

const MemoKindCase kMemoKindCases[] = {
    {"AsWritten", [](DbfImage&) {}, true, {}, {}, false},
    {"MemoFileMissing", [](DbfImage&) {}, false, {K::memo_missing}, {{{1, 2}, {4, 4}}}, true},
    // Every reference names no memo then, a block number or not.
    {"MemoFileMissingAndAReferenceNoNumber",
     [](DbfImage& t) { refer(t, 3, "      x1  "); },
     false,
     {K::memo_missing},
     {{{1, 4}}},
     true},
    // The next write would go to block 2: over records 2's and 4's memos.
    {"NextFreeInsideTheUsedBlocks",
     [](DbfImage& t) { t.dbt[0] = 2; },
     true,
     {K::memo_next_free_in_use},
     {{{2, 2}, {4, 4}}},
     true},
    // Inside the last memo, which runs over blocks 3 and 4: record 4's.
    {"NextFreeInsideTheLastMemo",
     [](DbfImage& t) { t.dbt[0] = 4; },
     true,
     {K::memo_next_free_in_use},
     {{{4, 4}}},
     true},
    {"NextFreePastTheEnd",
     [](DbfImage& t) { t.dbt[0] = 9; },
     true,
     {K::memo_next_free_past_end},
     {{}},
     true},
    {"ReferencePastTheEnd",
     [](DbfImage& t) { refer(t, 3, "        99"); },
     true,
     {K::memo_past_end},
     {{{3, 3}}},
     true},
    {"ReferenceNoBlockNumber",
     [](DbfImage& t) { refer(t, 3, "    1 2   "); },
     true,
     {K::memo_not_number},
     {{{3, 3}}},
     true},
    // Zero bytes around the digits are read as blanks: a block number.
    {"ZeroBytesAroundTheNumber",
     [](DbfImage& t) {
       refer(t, 2,
             std::string("\0\0\0\0\0\0\0\0\0"
                         "2",
                         10));
     },
     true,
     {},
     {},
     false},
    {"TwoRecordsNameOneBlock",
     [](DbfImage& t) { refer(t, 3, "         2"); },
     true,
     {K::memo_shared_block},
     {{{3, 3}}},
     false},
    // The last memo's end marks gone: it runs to the end of the file.
    {"LastMemoWithoutItsEndMark",
     [](DbfImage& t) {
       const std::size_t mark = t.dbt.rfind('\x1A');
       t.dbt[mark] = t.dbt[mark - 1] = 'q';
     },
     true,
     {K::memo_without_end},
     {{{4, 4}}},
     false},
    // dBASE IV's memos begin with FF FF 08 00: the blocks mean nothing of dBASE III's, and a
    // reference past the end is not judged.
    {"DbaseIvMemoFile",
     [](DbfImage& t) {
       t.dbt.replace(512, 4, "\xFF\xFF\x08\x00", 4);
       refer(t, 3, "        99");
     },
     true,
     {K::memo_other_format},
     {{{1, 4}}},
     false},
    // FoxPro's header gives its block size, big-endian, in bytes 6-7.
    {"FoxProMemoFile",
     [](DbfImage& t) { t.dbt[7] = 0x40; },
     true,
     {K::memo_other_format},
     {{{1, 2}, {4, 4}}},
     false},
    // Mended together; a kind --repair leaves as it is leaves the whole table.
    {"PastTheEndAndTheNextFreeInUse",
     [](DbfImage& t) {
       refer(t, 3, "        99");
       t.dbt[0] = 3;
     },
     true,
     {K::memo_next_free_in_use, K::memo_past_end},
     {{{4, 4}}, {{3, 3}}},
     true},
    {"PastTheEndAndASharedBlock",
     [](DbfImage& t) {
       refer(t, 3, "        99");
       refer(t, 4, "         1");
     },
     true,
     {K::memo_past_end, K::memo_shared_block},
     {{{3, 3}}, {{4, 4}}},
     false},
};

INSTANTIATE_TEST_SUITE_P(Tables, MemoKindTest, ::testing::ValuesIn(kMemoKindCases),
                         [](const auto& c) { return std::string(c.param.what); });

class MemoFiguresTest : public test_support::MemoryEngineFixture {};

TEST_F(MemoFiguresTest, TheLargestBlockNamedAndHowFarItsMemoRuns) {
  DbfImage image = four_records();
  image.dbt[0] = 4;
  fs_.add_file("T.DBF", image.dbf);
  fs_.add_file("T.DBT", image.dbt);
  ASSERT_TRUE(engine_.open("T", false));
  const MemoFit& memo = engine_.size_fit().memo;
  EXPECT_EQ(memo.next_free, 4u);
  EXPECT_EQ(memo.blocks(), 5u);
  EXPECT_EQ(memo.largest_used, 3u);
  EXPECT_EQ(memo.largest_used_blocks, 2u);
  EXPECT_EQ(memo.largest_used_record, 4u);
  EXPECT_EQ(memo.used_end(), 5u);
}

// A header length off where the descriptors end reads every field a byte late: the
// references it would read say nothing, and are not judged.
TEST_F(MemoFiguresTest, AHeaderLengthOffJudgesNoReference) {
  DbfImage image = four_records();
  image.dbf[8] = static_cast<char>(image.dbf[8] + 1);
  fs_.add_file("T.DBF", image.dbf);
  fs_.add_file("T.DBT", image.dbt);
  ASSERT_TRUE(engine_.open("T", false));
  EXPECT_EQ(engine_.size_fit().kinds(), (std::vector<DamageKind>{K::header_length}));
}

// The form's run keeps the engine's alert for a missing memo file, as ever.
TEST_F(MemoFiguresTest, AMissingMemoFileIsTheOpenErrorUnlessItIsDamage) {
  fs_.add_file("T.DBF", four_records().dbf);
  EXPECT_FALSE(engine_.open_in("", "T.DBF", false));
  EXPECT_EQ(codes(), (std::vector<int>{kMemoOpenError}));
  ASSERT_TRUE(engine_.open_in("", "T.DBF", false, {}, MissingMemo::damage));
  EXPECT_EQ(engine_.read(2).as_text(), "");
  EXPECT_EQ(codes().size(), 1u);
}

}  // namespace
}  // namespace campofix::platform
