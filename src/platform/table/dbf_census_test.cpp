// A large table's records counted in parts on several threads give what one count from the
// first record to the last gives: whole records, damaged ones (bad flags, zeros) and where
// they lie, what follows them, the largest memo block named; at its open and when read back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/table/dbf_file.h"
#include "testing/case_names.h"
#include "testing/dbf_builder.h"
#include "testing/memory_file_system.h"

namespace campofix::platform {
namespace {

constexpr int kRecords = 6000;  // of 100 bytes: five reads of the table's 128 KiB buffer

struct CensusCase {
  std::string about;
  std::uint32_t count = kRecords;  // the header's
  // Changes to the records' bytes: record i (0-based) and its bytes.
  std::function<void(std::size_t, char*)> damage = [](std::size_t, char*) {};
  std::string tail = "\x1A";
};

void PrintTo(const CensusCase& c, std::ostream* os) { *os << c.about; }

std::string table(const CensusCase& c) {
  test_support::DbfBuilder b;
  b.field("NOME", 'C', 79).field("VALOR", 'N', 10, 2).field("OBS", 'M', 10);
  for (int i = 0; i < kRecords; ++i) b.record({std::to_string(i), std::to_string(i)});
  std::string dbf = b.build().dbf;
  const std::size_t header = static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9])
                                                                      << 8;
  for (std::size_t i = 0; i < kRecords; ++i) c.damage(i, dbf.data() + header + i * 100);
  for (int k = 0; k < 4; ++k) dbf[4 + k] = static_cast<char>((c.count >> (8 * k)) & 0xFF);
  dbf.resize(header + kRecords * 100);
  dbf.append(c.tail);
  return dbf;
}

void memo_block(char* record, int block) {
  char field[11];
  std::snprintf(field, sizeof field, "%10d", block);
  std::memcpy(record + 90, field, 10);
}

void put(std::ostream& out, const DamagedRecords& d) {
  out << d.count << ":";
  for (const RecordRun& run : d.runs) out << " " << run.first << "-" << run.last;
}

std::string shown(const SizeFit& f) {
  std::ostringstream out;
  out << "whole " << f.whole << ", left over " << f.left_over << ", end byte " << f.end_byte
      << ", bad flags ";
  put(out, f.bad_flags);
  out << ", zeros ";
  put(out, f.zeros);
  out << ", memo " << f.memo_largest << ", count " << f.count;
  return out.str();
}

// The table's fit at its open and read back, its records counted on `threads`.
std::pair<std::string, std::string> census(const std::string& dbf, int threads) {
  MemoryFileSystem fs;
  fs.add_file("T.DBF", dbf);
  auto file = fs.open("T.DBF", OpenMode::read_write);
  EXPECT_TRUE(file);
  auto table = DbfFile::open(std::move(*file), {threads, 0});
  EXPECT_TRUE(table);
  auto back = (*table)->fit_read_back();
  EXPECT_TRUE(back);
  return {shown((*table)->size_fit()), shown(*back)};
}

class CensusThreadsTest : public testing::TestWithParam<CensusCase> {};

TEST_P(CensusThreadsTest, PartsCountedApartGiveTheCountOfOneReader) {
  const std::string dbf = table(GetParam());
  const auto alone = census(dbf, 1);
  for (const int threads : {2, 3, 5, 16}) {
    EXPECT_EQ(census(dbf, threads), alone) << threads << " threads";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CensusThreadsTest,
    testing::Values(
        CensusCase{"clean"},
        CensusCase{"bad flags and zeros on the parts' edges", kRecords,
                   [](std::size_t i, char* r) {
                     if (i == 0 || i == 1310 || i == 1311 || i == 3929 || i == 5999) r[0] = 'X';
                     if (i >= 2615 && i <= 2630) std::fill(r, r + 100, '\0');
                   }},
        CensusCase{"more damaged runs than are kept, in every part", kRecords,
                   [](std::size_t i, char* r) {
                     if (i % 397 == 3) r[0] = '#';
                   }},
        CensusCase{"past a short count, damage followed by records and damage to the end", 3000,
                   [](std::size_t i, char* r) {
                     // The damage before 3930 is known to be records only in the next part.
                     if ((i >= 3000 && i < 3005) || (i >= 3925 && i < 3930) || i >= 5990) {
                       r[0] = 'Z';
                     }
                   },
                   "garbage"},
        CensusCase{"past a short count, damage across the last three parts", 2000,
                   [](std::size_t i, char* r) {
                     if (i >= 2500) std::fill(r, r + 100, '\0');
                   },
                   ""},
        CensusCase{"memo blocks largest past the count and before it", 4000,
                   [](std::size_t i, char* r) {
                     if (i == 100) memo_block(r, 900);
                     if (i == 3999) memo_block(r, 50);
                     if (i == 4500) memo_block(r, 7000);
                     if (i > 5000) r[0] = 'Q';
                   }}),
    [](const auto& c) { return test_support::case_name(c.index, c.param.about); });

}  // namespace
}  // namespace campofix::platform
