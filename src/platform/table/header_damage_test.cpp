// The kinds of damage a table's header and file can show, each with its figures, as the
// open measures them; and the records the engine reads of a damaged table.
#include <gtest/gtest.h>

#include <functional>

#include "platform/table/table_engine.h"
#include "testing/dbf_builder.h"
#include "testing/memory_engine_fixture.h"

namespace campofix::platform {
namespace {

using test_support::DbfBuilder;
using test_support::DbfImage;

// The letters of the kinds the fit shows, a to g (f: memo references past the end of the memo
// file, s: a memo file shorter than its next free block says), and r (a deletion flag neither
// blank nor "*") and z (a record of zeros) for damaged records.
std::string kinds(const SizeFit& fit) {
  std::string out;
  using K = DamageKind;
  if (fit.shows(K::count_above)) out += 'a';
  if (fit.shows(K::count_below)) out += 'b';
  if (fit.shows(K::partial_record)) out += 'c';
  if (fit.shows(K::bytes_after_end)) out += 'd';
  if (fit.shows(K::header_length) || fit.shows(K::record_length)) out += 'e';
  if (fit.shows(K::memo_past_end)) out += 'f';
  if (fit.shows(K::memo_next_free_past_end)) out += 's';
  if (fit.shows(K::version_byte)) out += 'g';
  if (fit.shows(K::bad_flag_records)) out += 'r';
  if (fit.shows(K::zero_records)) out += 'z';
  return out;
}

// Three records of five bytes after a header of 65: the end byte is byte 80.
DbfImage three_records() {
  return DbfBuilder().field("A", 'C', 4).record({"a"}).record({"b"}, true).record({"c"}).build();
}

void set_count(std::string& dbf, unsigned count) { dbf[4] = static_cast<char>(count); }

struct KindCase {
  const char* what;
  std::function<void(DbfImage&)> damage;
  std::string kinds;
  std::uint64_t whole;
  std::uint64_t left_over;
  bool fits;
  bool repairable;
};

class HeaderDamageTest : public test_support::MemoryEngineFixture,
                         public ::testing::WithParamInterface<KindCase> {};

TEST_P(HeaderDamageTest, NamesEachKindWithItsFiguresAndReadsTheWholeRecordsCounted) {
  const KindCase& c = GetParam();
  DbfImage image = three_records();
  c.damage(image);
  fs_.add_file("T.DBF", image.dbf);
  if (!image.dbt.empty()) fs_.add_file("T.DBT", image.dbt);
  ASSERT_TRUE(engine_.open("T", false));
  const SizeFit fit = engine_.size_fit();
  EXPECT_EQ(kinds(fit), c.kinds);
  EXPECT_EQ(fit.whole, c.whole);
  EXPECT_EQ(fit.left_over, c.left_over);
  EXPECT_EQ(fit.damaged(), !c.kinds.empty());
  EXPECT_EQ(fit.fits(), c.fits);
  EXPECT_EQ(fit.repairable(), c.repairable);
  std::uint64_t read = 0;
  for (engine_.go_top(); !engine_.eof(); engine_.skip()) ++read;
  EXPECT_EQ(read, std::min(fit.count, fit.whole));
  EXPECT_TRUE(errors_.seen().empty());
}

const KindCase kKindCases[] = {
    {"AsWritten", [](DbfImage&) {}, "", 3, 0, true, false},
    {"CountAbove", [](DbfImage& t) { set_count(t.dbf, 4); }, "a", 3, 0, false, true},
    {"CountBelow", [](DbfImage& t) { set_count(t.dbf, 2); }, "b", 3, 0, false, true},
    {"CountZero", [](DbfImage& t) { set_count(t.dbf, 0); }, "b", 3, 0, false, true},
    {"PartialLastRecord",
     [](DbfImage& t) {
       t.dbf.back() = ' ';
       t.dbf += "xy";
     },
     "c", 3, 3, false, true},
    // one byte after the records that is not the end byte is a record begun, not an end
    {"OneByteOfARecord", [](DbfImage& t) { t.dbf.back() = ' '; }, "c", 3, 1, false, true},
    {"PartialRecordThenEndByte",
     [](DbfImage& t) {
       t.dbf.back() = ' ';
       t.dbf += "x\x1A";
     },
     "c", 3, 3, false, true},
    // an append cut short: the count written, the record not all there
    {"AppendCutShort",
     [](DbfImage& t) {
       set_count(t.dbf, 4);
       t.dbf.back() = ' ';
       t.dbf += "d";
     },
     "ac", 3, 2, false, true},
    // every reader accepts a file without it
    {"NoEndByteAlone", [](DbfImage& t) { t.dbf.pop_back(); }, "", 3, 0, true, false},
    {"BytesAfterEndByte", [](DbfImage& t) { t.dbf += std::string("\x1A\0zz", 4); }, "d", 3, 4,
     false, true},
    // A damaged flag is a damage of its record only: the records are where the header puts
    // them, whatever their first byte holds, a 0x1A with records after it included.
    {"EndByteWhereARecordBegins", [](DbfImage& t) { t.dbf[70] = 0x1A; }, "r", 3, 0, true, false},
    {"ZeroFlag", [](DbfImage& t) { t.dbf[65] = '\0'; }, "r", 3, 0, true, false},
    {"ZerosInMidTable", [](DbfImage& t) { t.dbf.replace(70, 5, 5, '\0'); }, "z", 3, 0, true, false},
    // the header counts the last record, which a power cut left as zeros
    {"LastRecordZeros", [](DbfImage& t) { t.dbf.replace(75, 5, 5, '\0'); }, "z", 3, 0, true, false},
    {"DamagedRecordsAndCountBelow",
     [](DbfImage& t) {
       set_count(t.dbf, 1);
       t.dbf[70] = '\0';
     },
     "br", 3, 0, false, true},
    // Past the header's count, records up to the last with a blank or "*" flag: what follows
    // it is the tail, the file grown with zeros and never written.
    {"ZerosPastTheCount",
     [](DbfImage& t) {
       t.dbf.pop_back();
       t.dbf += std::string(5, '\0') + '\x1A';
     },
     "c", 3, 6, false, true},
    {"EndByteThenARecordsLengthPastTheCount", [](DbfImage& t) { t.dbf += "abcd"; }, "d", 3, 4,
     false, true},
    {"RecordsPastTheCountWithAHoleBetween",
     [](DbfImage& t) {
       set_count(t.dbf, 1);
       t.dbf.replace(70, 5, 5, '\0');
     },
     "bz", 3, 0, false, true},
    // the flags are read a byte late: what they hold says nothing of the records
    {"HeaderOneByteTooLong", [](DbfImage& t) { t.dbf[8] = 66; }, "e", 3, 0, false, false},
    // no record is whole where the record length is wrong: none is read, every byte after
    // the header is left over, and the count and the tail are not judged
    {"RecordLengthTooLong", [](DbfImage& t) { t.dbf[10] = 6; }, "e", 0, 16, false, false},
    {"RecordLengthTooShort", [](DbfImage& t) { t.dbf[10] = 4; }, "e", 0, 16, false, false},
    {"RecordLengthZero", [](DbfImage& t) { t.dbf[10] = 0; }, "e", 0, 16, false, false},
    {"RecordLengthWrongAndCountAbove",
     [](DbfImage& t) {
       t.dbf[10] = 6;
       set_count(t.dbf, 9);
     },
     "e", 0, 16, false, false},
    {"VersionSaysMemoWithoutAnMField", [](DbfImage& t) { t.dbf[0] = '\x83'; }, "g", 3, 0, true,
     false},
};

INSTANTIATE_TEST_SUITE_P(Tables, HeaderDamageTest, ::testing::ValuesIn(kKindCases),
                         [](const auto& c) { return std::string(c.param.what); });

// Every reader opens a table of no field: each of its records is a deletion flag alone.
class NoFieldTest : public test_support::MemoryEngineFixture {};

TEST_F(NoFieldTest, OpensAndReadsItsRecords) {
  for (const int records : {0, 2}) {
    DbfBuilder b;
    for (int i = 0; i < records; ++i) b.record({}, i == 1);
    std::string name = "T";  // not "T" + ...: a false -Wrestrict of -O3
    name += std::to_string(records);
    fs_.add_file(name + ".DBF", b.without_end_mark().build().dbf);
    ASSERT_TRUE(engine_.open(name, false)) << records;
    EXPECT_TRUE(engine_.structure().empty());
    EXPECT_TRUE(engine_.size_fit().fits());
    EXPECT_FALSE(engine_.size_fit().damaged());
    int read = 0;
    for (engine_.go_top(); !engine_.eof(); engine_.skip()) read += 1 + engine_.deleted();
    EXPECT_EQ(read, records == 0 ? 0 : 3);
  }
  EXPECT_TRUE(errors_.seen().empty());
}

// A record written at the header's record length would put every field but the first in the
// wrong place, or past the record: the table takes none, and its file stays as it is.
class RecordLengthTest : public test_support::MemoryEngineFixture {};

TEST_F(RecordLengthTest, TheFieldsDoNotGiveItTakesNoRecord) {
  const struct {
    int length;
    std::string name;
  } cases[] = {{4, "SHORT"}, {6, "LONG"}, {0, "ZERO"}};
  for (const auto& [length, name] : cases) {
    std::string dbf =
        DbfBuilder().field("A", 'C', 2).field("B", 'C', 2).record({"a", "b"}).build().dbf;
    dbf[10] = static_cast<char>(length);
    fs_.add_file(name + ".DBF", dbf);
    ASSERT_TRUE(engine_.open(name, false)) << length;
    engine_.read_whole_records();
    EXPECT_TRUE(engine_.eof()) << length;
    engine_.append();
    engine_.write(2, Value::text("zz"));
    engine_.close();
    EXPECT_EQ(file(name + ".DBF"), dbf) << length;
  }
  EXPECT_EQ(codes(), (std::vector<int>{kCorruption, kCorruption, kCorruption}));
}

struct MemoCase {
  const char* what;
  std::function<void(DbfImage&)> damage;
  std::string kinds;
};

class MemoDamageTest : public test_support::MemoryEngineFixture,
                       public ::testing::WithParamInterface<MemoCase> {};

TEST_P(MemoDamageTest, NamesTheMemoAndVersionKinds) {
  const MemoCase& c = GetParam();
  DbfImage image = DbfBuilder()
                       .field("A", 'C', 4)
                       .field("OBS", 'M', 10)
                       .record({"a", "primeira"})
                       .record({"b", "segunda"})
                       .build();
  c.damage(image);
  fs_.add_file("T.DBF", image.dbf);
  fs_.add_file("T.DBT", image.dbt);
  ASSERT_TRUE(engine_.open("T", false));
  EXPECT_EQ(kinds(engine_.size_fit()), c.kinds);
  EXPECT_TRUE(engine_.size_fit().fits());  // the records are where the header says
}

// A header of 97 and records of 15; the memos at blocks 1 and 2 of a memo file of three.
const MemoCase kMemoCases[] = {
    {"AsWritten", [](DbfImage&) {}, ""},
    {"ReferencePastTheEnd", [](DbfImage& t) { t.dbf.replace(97 + 15 + 5, 10, "         3"); }, "f"},
    {"ShorterThanItsNextFreeBlock", [](DbfImage& t) { t.dbt[0] = 9; }, "s"},
    {"MemoFieldWithoutTheVersionsMemoBit", [](DbfImage& t) { t.dbf[0] = 0x03; }, "g"},
};

INSTANTIATE_TEST_SUITE_P(Tables, MemoDamageTest, ::testing::ValuesIn(kMemoCases),
                         [](const auto& c) { return std::string(c.param.what); });

}  // namespace
}  // namespace campofix::platform
