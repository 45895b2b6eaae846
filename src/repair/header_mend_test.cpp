// The mending of a count and a tail (the unattended repair's): the table made again from
// its whole records under the same verified backup and replacement as a rebuild, what was
// cut away in rows of its own and in the backup copy, a line in the run log; the damage
// only a person can mend left as it is, with its line.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "repair/scan.h"
#include "testing/repair_fixture.h"
#include "testing/scripted_errors.h"

namespace campofix::repair {
namespace {

using test_support::DbfBuilder;
using test_support::DbfImage;
using test_support::record_bytes;

struct CutRow {
  std::string table;
  std::uint64_t record;
  std::string dropped;
  bool operator==(const CutRow&) const = default;
};

void PrintTo(const CutRow& r, std::ostream* os) {
  *os << r.table << "," << r.record << ",[" << r.dropped << "]";
}

class CutRows final : public DivergenceSink {
 public:
  void begin_table() override { start = rows.size(); }
  void add(const Divergence& d) override {
    if (d.reason == DivergenceReason::incomplete) {
      rows.push_back({std::string(d.table), d.record, std::string(d.dropped)});
    }
  }
  void abandon_table() override { rows.resize(start); }
  std::vector<CutRow> rows;
  std::size_t start = 0;
};

// Three records; with `repeated` a second field named A (lower case), with `memo` an M
// field whose memos are in T.DBT.
DbfImage three_records(bool repeated, bool memo) {
  DbfBuilder b;
  b.field("A", 'C', 4).field("B", 'N', 3);
  if (repeated) b.field("a", 'C', 4);
  if (memo) b.field("OBS", 'M', 10);
  const auto texts = [&](std::string a, std::string n, std::string obs) {
    std::vector<std::string> out{std::move(a), std::move(n)};
    if (repeated) out.emplace_back();
    if (memo) out.push_back(std::move(obs));
    return out;
  };
  b.record(texts("um", "1", "memo um")).record(texts("dois", "2", ""), true);
  b.record(texts("tres", "3", "memo tres"));
  return b.build();
}

struct MendCase {
  const char* what;
  std::function<void(std::string&, std::size_t record_length)> damage;
  std::uint64_t count;                          // in the damaged header
  std::function<std::string(std::size_t)> cut;  // the bytes cut, by the record length
};

struct MendParam {
  MendCase damage;
  bool repeated;
  bool memo;
};

class HeaderMendTest : public ::testing::TestWithParam<MendParam> {
 protected:
  HeaderMendTest() { enter_company(t); }
  test_support::ScriptedErrors errors;
  test_support::TestContext t{{.errors = &errors}};
  CutRows rows;
};

// Each record's deletion flag and whether it holds its A value ("um", "dois", "tres"),
// wherever the rebuilt structure puts it.
std::vector<std::string> flags_and_names(const std::string& dbf) {
  std::vector<std::string> out;
  for (std::uint64_t i = 0; i < 3; ++i) {
    const std::string record = record_bytes(dbf, i);
    std::string seen(1, record[0]);
    for (const char* name : {"um", "dois", "tres"}) {
      if (record.find(name) != std::string::npos) seen += name;
    }
    out.push_back(seen);
  }
  return out;
}

std::uint32_t count_of(const std::string& dbf) {
  std::uint32_t n = 0;
  for (int i = 3; i >= 0; --i) n = n << 8 | static_cast<unsigned char>(dbf[4 + i]);
  return n;
}

TEST_P(HeaderMendTest, MakesTheTableOfItsWholeRecordsAndKeepsWhatItCuts) {
  const MendParam& p = GetParam();
  const DbfImage image = three_records(p.repeated, p.memo);
  std::string dbf = image.dbf;
  const std::size_t record_length = record_bytes(dbf, 0).size();
  p.damage.damage(dbf, record_length);
  put_table(t.memory, "T.DBF", {dbf, image.dbt}, p.memo ? "T.DBT" : "");

  CHECASTRU(t.ctx, kVdir, &rows, nullptr, true);

  const std::string mended = t.file("firma7/T.DBF");
  EXPECT_EQ(t.file("firma7/ok/T.DBF"), dbf);  // the backup copy keeps what was cut
  EXPECT_EQ(count_of(mended), 3u);
  EXPECT_EQ(flags_and_names(mended), (std::vector<std::string>{" um", "*dois", " tres"}));
  if (!p.repeated) {
    EXPECT_EQ(mended.substr(32), image.dbf.substr(32));  // every byte past the date and count
  }
  EXPECT_EQ(mended.back(), '\x1A');
  if (p.memo) {
    EXPECT_EQ(t.file("firma7/T.DBT"), image.dbt);
  }
  const std::string bytes_cut = p.damage.cut(record_length);
  const std::vector<CutRow> cut =
      bytes_cut.empty() ? std::vector<CutRow>{} : std::vector<CutRow>{{"T.DBF", 4, bytes_cut}};
  EXPECT_EQ(rows.rows, cut);
  const auto ten = [](std::uint64_t n) {
    std::string s = std::to_string(n);
    return std::string(10 - s.size(), ' ') + s;
  };
  // What was changed, and nothing else: the count when it was wrong, the bytes when some
  // were cut, the end byte when there was none after the records.
  std::string mended_line =
      "Cabe\x87"
      "alho reparado ->";
  if (p.damage.count != 3)
    mended_line += " Registros=" + ten(p.damage.count) + " Inteiros=         3";
  if (!bytes_cut.empty()) mended_line += " Bytes cortados=" + ten(bytes_cut.size());
  if (dbf[dbf.size() - bytes_cut.size() - 1] != '\x1A') {
    mended_line += " Byte de fim de arquivo gravado";
  }
  EXPECT_NE(t.log.bytes().find("\r\nArquivo:T.DBF\r\n" + mended_line + "\r\n"), std::string::npos)
      << t.log.bytes();
  EXPECT_NE(t.log.bytes().find("Arquivos convertidos          1"), std::string::npos);
  EXPECT_TRUE(errors.seen().empty());
}

void set_count(std::string& dbf, char count) { dbf[4] = count; }

std::function<std::string(std::size_t)> bytes(std::string cut) {
  return [cut](std::size_t) { return cut; };
}

const MendCase kDamages[] = {
    {"CountAbove", [](std::string& d, std::size_t) { set_count(d, 4); }, 4, bytes("")},
    // the third record is read and kept, though the header counts two
    {"CountBelow", [](std::string& d, std::size_t) { set_count(d, 2); }, 2, bytes("")},
    {"CountZero", [](std::string& d, std::size_t) { set_count(d, 0); }, 0, bytes("")},
    {"PartialLastRecord",
     [](std::string& d, std::size_t) {
       d.back() = ' ';
       d += "ab";
     },
     3, bytes(" ab")},
    {"CountAboveWithoutEndByte",
     [](std::string& d, std::size_t) {
       set_count(d, 5);
       d.pop_back();
     },
     5, bytes("")},
    {"BytesAfterEndByte", [](std::string& d, std::size_t) { d += "zz\xF0"; }, 3, bytes("zz\xF0")},
    {"AppendCutShort",
     [](std::string& d, std::size_t) {
       set_count(d, 4);
       d.back() = ' ';
       d += "qu";
     },
     4, bytes(" qu")},
    // a power cut after the file grew past the header's count: a whole record's length of
    // zeros that was never written
    {"ZerosPastTheCount",
     [](std::string& d, std::size_t length) {
       d.pop_back();
       d += std::string(length, '\0') + '\x1A';
     },
     3, [](std::size_t length) { return std::string(length, '\0') + '\x1A'; }},
};

std::vector<MendParam> mend_params() {
  std::vector<MendParam> out;
  for (const MendCase& c : kDamages) {
    for (bool repeated : {false, true}) {
      for (bool memo : {false, true}) out.push_back({c, repeated, memo});
    }
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Tables, HeaderMendTest, ::testing::ValuesIn(mend_params()),
                         [](const auto& c) {
                           return std::string(c.param.damage.what) +
                                  (c.param.repeated ? "Repeated" : "") +
                                  (c.param.memo ? "Memo" : "");
                         });

// The mend is a patch of exactly what it names: every byte a writer put in the header and
// the descriptors (lower-case names, a name of 11 bytes, an F field, the code page in byte
// 29, the field data address and the flags after the decimals) and every record byte stays
// as it was; only the count, the date, the bytes after the records and the end byte change.
TEST(HeaderPatchTest, ChangesOnlyTheCountTheDateTheTailAndTheEndByte) {
  for (const bool memo : {false, true}) {
    test_support::TestContext t;
    enter_company(t);
    DbfBuilder b;
    b.field("nome", 'C', 6).field("ABCDEFGHIJK", 'C', 3).field("valor", 'F', 8, 2);
    b.field("ok", 'L', 1);
    if (memo) b.field("obs", 'M', 10);
    for (const char* name : {"ana", "bia", "caio"}) b.record({name, "x", "1.25", "T", name});
    DbfImage image = b.build();
    std::string& dbf = image.dbf;
    dbf[29] = '\x57';
    const std::size_t fields = memo ? 5 : 4;
    for (std::size_t f = 0; f < fields; ++f) {
      const std::size_t at = 32 + 32 * f;
      dbf[at + 12] = static_cast<char>(0x40 + f);  // the field data address a writer left
      dbf[at + 18] = '\x02';                       // a flag after the decimals
      dbf[at + 20] = '\x01';
    }
    const std::size_t records_end = dbf.size() - 1;
    dbf[4] = 5;        // the count two above the records
    dbf.back() = ' ';  // and a record begun, where the end byte was
    dbf += "xy";
    put_table(t, "T.DBF", image, memo ? "T.DBT" : "");

    CHECASTRU(t.ctx, kVdir, nullptr, nullptr, true);

    const platform::CalendarDate today = t.clock.today();
    std::string expected = dbf.substr(0, records_end) + '\x1A';
    expected[1] = static_cast<char>(today.year - 1900);
    expected[2] = static_cast<char>(today.month);
    expected[3] = static_cast<char>(today.day);
    expected[4] = 3;
    EXPECT_EQ(t.file("firma7/T.DBF"), expected) << memo;
    EXPECT_EQ(t.file("firma7/ok/T.DBF"), dbf) << memo;
    if (memo) {
      EXPECT_EQ(t.file("firma7/T.DBT"), image.dbt);
    }
  }
}

// Every reader accepts a table without the end byte: it is no damage, and no run writes
// anything for it; a rebuild for repeated names writes one, as every rebuild does.
TEST(NoEndByteTest, AloneIsNoDamageAndARebuildStillWritesIt) {
  for (const bool repeated : {false, true}) {
    for (const bool mend_headers : {false, true}) {
      test_support::TestContext t;
      enter_company(t);
      std::string dbf = three_records(repeated, false).dbf;
      dbf.pop_back();
      put_table(t, "T.DBF", {dbf, ""});

      CHECASTRU(t.ctx, kVdir, nullptr, nullptr, mend_headers);

      const std::string in_place = t.file("firma7/T.DBF");
      EXPECT_EQ(in_place == dbf, !repeated) << repeated << mend_headers;
      EXPECT_EQ(in_place.back() == '\x1A', repeated) << repeated << mend_headers;
      EXPECT_EQ(t.log.bytes().find("T.DBF") != std::string::npos, repeated) << t.log.bytes();
      EXPECT_EQ(t.log.bytes().find("Cabe\x87"
                                   "alho"),
                std::string::npos)
          << t.log.bytes();
    }
  }
}

struct LeftCase {
  const char* what;
  std::function<void(DbfImage&)> damage;
  std::string line;
};

class LeftAloneTest : public ::testing::Test {
 protected:
  LeftAloneTest() { enter_company(t); }
  test_support::ScriptedErrors errors;
  test_support::TestContext t{{.errors = &errors}};
  CutRows rows;
};

// --repair mends none of these: the table stays as it is, with its line.
TEST_F(LeftAloneTest, DamageOnlyAPersonCanMendIsSaidAndLeftAlone) {
  const LeftCase cases[] = {
      {"header one byte too long", [](DbfImage& i) { i.dbf[8] = static_cast<char>(i.dbf[8] + 1); },
       "Cabe\x87"
       "alho danificado -> Tamanho do cabe\x87"
       "alho=       130 Esperado=       129"},
      {"record one byte too long",
       [](DbfImage& i) { i.dbf[10] = static_cast<char>(i.dbf[10] + 1); },
       "Cabe\x87"
       "alho danificado -> Tamanho do registro=        19 Esperado=        18"},
      {"a memo block two records name",
       [](DbfImage& i) { i.dbf.replace(129 + 2 * 18 + 8, 10, "         1"); },
       "Memos danificados -> Bloco que outro registro usa Registros=         1 N\xA3meros=3"},
      {"a memo without its end mark",
       [](DbfImage& i) {
         const std::size_t mark = i.dbt.rfind('\x1A');
         i.dbt[mark] = i.dbt[mark - 1] = 'x';
       },
       "Memos danificados -> Memo sem marca de fim Registros=         1 N\xA3meros=3"},
      {"a memo file of dBASE IV's",
       [](DbfImage& i) { i.dbt.replace(512, 4, "\xFF\xFF\x08\x00", 4); },
       "Memos danificados -> Arquivo de memos de outro formato (dBASE IV) Registros=         2 "
       "N\xA3meros=1, 3"},
      {"memo bit missing", [](DbfImage& i) { i.dbf[0] = 0x03; },
       "Vers\xC6o danificada -> Campo M sem marca de memo"},
  };
  for (const LeftCase& c : cases) {
    DbfImage image = three_records(false, true);
    c.damage(image);
    put_table(t.memory, "T.DBF", image, "T.DBT");
    t.log.clear();

    CHECASTRU(t.ctx, kVdir, &rows, nullptr, true);

    EXPECT_EQ(t.file("firma7/T.DBF"), image.dbf) << c.what;
    EXPECT_EQ(t.file("firma7/T.DBT"), image.dbt) << c.what;
    EXPECT_EQ(t.memory.kind("firma7/ok/T.DBF"), platform::FileKind::none) << c.what;
    EXPECT_NE(t.log.bytes().find("\r\nArquivo:T.DBF\r\n" + c.line + "\r\n\r\n"), std::string::npos)
        << c.what << t.log.bytes();
  }
}

}  // namespace
}  // namespace campofix::repair
