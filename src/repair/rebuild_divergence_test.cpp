// What a rebuild writes beside the table: a row for every value the rebuilt table does
// not hold exactly, the memo references it takes, and the refusal of a header that does
// not fit its file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "repair/scan.h"
#include "testing/repair_fixture.h"
#include "testing/scripted_errors.h"

namespace campofix::repair {
namespace {

using test_support::DbfBuilder;
using test_support::record_bytes;

// A row as the test sees it: every column but the table's and company's.
struct Row {
  std::uint64_t record;
  std::string field;
  std::string kept;
  std::string dropped;
  int position;
  DivergenceReason reason;
  bool operator==(const Row&) const = default;
};

void PrintTo(const Row& r, std::ostream* os) {
  *os << r.record << "," << r.field << ",[" << r.kept << "],[" << r.dropped << "]," << r.position
      << "," << static_cast<int>(r.reason);
}

class Recorded final : public DivergenceSink {
 public:
  void begin_table() override { table_start = rows.size(); }
  void add(const Divergence& d) override {
    tables.emplace_back(d.table);
    rows.push_back({d.record, std::string(d.field), std::string(d.kept), std::string(d.dropped),
                    d.position, d.reason});
  }
  void abandon_table() override {
    rows.resize(table_start);
    tables.resize(table_start);
  }
  std::vector<Row> rows;
  std::vector<std::string> tables;
  std::size_t table_start = 0;
};

class RebuildRowsTest : public ::testing::Test {
 protected:
  RebuildRowsTest() { enter_company(t); }
  test_support::ScriptedErrors errors;  // Default wherever an alert offers it
  test_support::TestContext t{{.errors = &errors}};
  Recorded recorded;
};

struct RowCase {
  const char* what;
  char first_type;
  int first_length;
  int first_decimals;
  char other_type;
  int other_length;
  int other_decimals;
  std::vector<std::string> copies;  // the copies' texts: the first, then the others
  std::vector<Row> rows;
};

class DivergenceRowsTest : public RebuildRowsTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(DivergenceRowsTest, RecordsEveryValueNotKeptExactly) {
  const RowCase& c = GetParam();
  DbfBuilder b;
  b.field("K", 'N', 3);
  b.field("V", c.first_type, c.first_length, c.first_decimals);
  for (std::size_t i = 1; i < c.copies.size(); ++i)
    b.field(i % 2 ? "v" : "V", c.other_type, c.other_length, c.other_decimals);
  std::vector<std::string> record{"1"};
  record.insert(record.end(), c.copies.begin(), c.copies.end());
  const bool memo = c.first_type == 'M' || c.other_type == 'M';
  put_table(t, "T.DBF", b.record({"0"}).record(record).build(), memo ? "T.DBT" : "");

  CHECASTRU(t.ctx, kVdir, &recorded);

  EXPECT_NE(t.log.bytes().find(" Arquivo convertido"), std::string::npos) << t.log.bytes();
  EXPECT_EQ(recorded.rows, c.rows);
  for (const std::string& table : recorded.tables) EXPECT_EQ(table, "T.DBF");
}

using R = DivergenceReason;
const std::string kLongMemo = "linha 1\r\nlinha 2, \"fim\"";

INSTANTIATE_TEST_SUITE_P(
    Reasons, DivergenceRowsTest,
    ::testing::Values(
        RowCase{"SameValuesNoRow", 'C', 5, 0, 'C', 8, 0, {"ab", "ab", ""}, {}},
        RowCase{"EqualNumbersNoRow", 'N', 6, 2, 'N', 5, 1, {"1.50", "1.5"}, {}},
        RowCase{"Conflict",
                'C',
                5,
                0,
                'C',
                5,
                0,
                {"ana", "bia"},
                {{2, "V", "ana", "bia", 3, R::conflict}}},
        RowCase{"ThreeCopies",
                'C',
                5,
                0,
                'C',
                5,
                0,
                {"", "bia", "cid"},
                {{2, "V", "bia", "cid", 4, R::conflict}}},
        RowCase{"FourCopies",
                'N',
                4,
                0,
                'N',
                4,
                0,
                {"1", "0", "2", "1"},
                {{2, "V", "1", "2", 4, R::conflict}}},
        RowCase{
            "Cut", 'C', 3, 0, 'C', 6, 0, {"", "abcdef"}, {{2, "V", "abc", "abcdef", 3, R::cut}}},
        RowCase{"Rounded",
                'N',
                6,
                1,
                'N',
                6,
                2,
                {"", "1.25"},
                {{2, "V", "1.3", "1.25", 3, R::rounded}}},
        RowCase{
            "Width", 'N', 3, 0, 'N', 6, 0, {"", "12345"}, {{2, "V", "***", "12345", 3, R::width}}},
        RowCase{
            "Type", 'N', 4, 0, 'D', 8, 0, {"", "20240131"}, {{2, "V", "", "20240131", 3, R::type}}},
        RowCase{"LogicalConflict", 'L', 1, 0, 'L', 1, 0, {"T", "F", "Y"}, {}},
        RowCase{"DateConflict",
                'D',
                8,
                0,
                'D',
                8,
                0,
                {"20240101", "20240102"},
                {{2, "V", "20240101", "20240102", 3, R::conflict}}},
        RowCase{"MemoConflict",
                'M',
                10,
                0,
                'M',
                10,
                0,
                {"um", kLongMemo},
                {{2, "V", "um", kLongMemo, 3, R::conflict}}},
        RowCase{"MemoIntoText",
                'C',
                7,
                0,
                'M',
                10,
                0,
                {"", kLongMemo},
                {{2, "V", "linha 1", kLongMemo, 3, R::cut}}},
        RowCase{"TextIntoMemo",
                'M',
                10,
                0,
                'C',
                5,
                0,
                {"", "texto"},
                {{2, "V", "", "texto", 3, R::type}}},
        RowCase{"ConflictAndCut",
                'C',
                3,
                0,
                'C',
                6,
                0,
                {"", "abcdef", "xyz"},
                {{2, "V", "abc", "xyz", 4, R::conflict}, {2, "V", "abc", "abcdef", 3, R::cut}}}),
    [](const auto& c) { return std::string(c.param.what); });

TEST_F(RebuildRowsTest, RowsCountRecordsInPhysicalOrderDeletedOnesIncluded) {
  put_table(t, "T.DBF",
            DbfBuilder()
                .field("A", 'C', 2)
                .field("a", 'C', 2)
                .record({"x", "y"}, true)
                .record({"x", "x"})
                .record({"", "z"}, true)
                .record({"p", "q"})
                .build());
  CHECASTRU(t.ctx, kVdir, &recorded);
  EXPECT_EQ(recorded.rows, (std::vector<Row>{{1, "A", "x", "y", 2, R::conflict},
                                             {4, "A", "p", "q", 2, R::conflict}}));
  const std::string dbf = t.file("firma7/T.DBF");
  EXPECT_EQ(record_bytes(dbf, 0), "*x ");
  EXPECT_EQ(record_bytes(dbf, 2), "*z ");
}

TEST_F(RebuildRowsTest, MemoFieldsTakeTheChosenCopysReferenceAsStored) {
  // OBS is unique and refers past the end of the memo file; NOTA's first copy is empty, so
  // the second copy's reference is taken; DOC's copies are both empty (one unreadable), so
  // the first copy's reference stays what it was.
  auto image = DbfBuilder()
                   .field("OBS", 'M', 10)
                   .field("NOTA", 'M', 10)
                   .field("DOC", 'M', 10)
                   .field("nota", 'M', 10)
                   .field("doc", 'M', 10)
                   .record({"", "", "", "segunda nota", ""})
                   .build();
  const std::string stored = record_bytes(image.dbf, 0);
  std::string dbf = image.dbf;
  const std::size_t at = dbf.size() - 1 - 50;
  dbf.replace(at, 10, "  99999999");
  dbf.replace(at + 20, 10, "0000000077");
  put_table(t.memory, "T.DBF", {dbf, image.dbt}, "T.DBT");

  CHECASTRU(t.ctx, kVdir, &recorded);

  const std::string rebuilt = record_bytes(t.file("firma7/T.DBF"), 0);
  EXPECT_EQ(rebuilt, std::string("   99999999").append(stored.substr(31, 10)).append("0000000077"));
  EXPECT_EQ(t.file("firma7/T.DBT"), image.dbt);
  EXPECT_TRUE(recorded.rows.empty());
}

// A value error alerts once per field and table: its Default answers it for the rest of
// that table's records on that field, each of which still gets its row. The alerts are
// the real ones, answered with "D" on the scripted terminal; one more would find no key.
struct OnceCase {
  const char* what;
  char first_type;
  int first_length;
  char other_type;
  int other_length;
  std::string other;  // the other copy's value, which the first copy's field cannot hold
  std::string kept;   // what the field holds after Default
  DivergenceReason reason;
};

class AlertOnceTest : public ::testing::TestWithParam<OnceCase> {
 protected:
  AlertOnceTest() { enter_company(t); }
  test_support::TestContext t;  // the alerts of the default handler
  Recorded recorded;
};

TEST_P(AlertOnceTest, EachFieldOfEachTableAlertsOnceAndEveryValueGetsItsRow) {
  const OnceCase& c = GetParam();
  constexpr int kRecords = 3;
  for (const char* table : {"T1.DBF", "T2.DBF"}) {
    DbfBuilder b;
    b.field("A", c.first_type, c.first_length)
        .field("a", c.other_type, c.other_length)
        .field("B", c.first_type, c.first_length)
        .field("b", c.other_type, c.other_length);
    for (int i = 0; i < kRecords; ++i) b.record({"", c.other, "", c.other});
    put_table(t, table, b.build());
  }
  for (int alert = 0; alert < 4; ++alert) t.terminal.type('D');  // two fields, two tables

  CHECASTRU(t.ctx, kVdir, &recorded);

  EXPECT_EQ(t.terminal.keys_left(), 0u);
  std::vector<Row> rows;
  for (std::uint64_t record = 1; record <= kRecords; ++record) {
    rows.push_back({record, "A", c.kept, c.other, 2, c.reason});
    rows.push_back({record, "B", c.kept, c.other, 4, c.reason});
  }
  std::vector<Row> both = rows;
  both.insert(both.end(), rows.begin(), rows.end());
  EXPECT_EQ(recorded.rows, both);
}

INSTANTIATE_TEST_SUITE_P(
    Errors, AlertOnceTest,
    ::testing::Values(OnceCase{"NumberIntoText", 'C', 4, 'N', 3, "7", "", R::type},
                      OnceCase{"DateIntoLogical", 'L', 1, 'D', 8, "20240131", "F", R::type},
                      OnceCase{"DateIntoNumber", 'N', 5, 'D', 8, "20240131", "", R::type},
                      OnceCase{"TooWide", 'N', 3, 'N', 6, "123456", "***", R::width}),
    [](const auto& c) { return std::string(c.param.what); });

// The rows of a table are handed on before the table replaces its original, so that a run
// cut short right after the replacement still has them.
TEST_F(RebuildRowsTest, ATablesRowsAreKeptBeforeItReplacesTheOriginal) {
  class KeptBeforeReplacement final : public DivergenceSink {
   public:
    KeptBeforeReplacement(test_support::TestContext& t, std::string original)
        : t_(t), original_(std::move(original)) {}
    void begin_table() override {}
    void add(const Divergence&) override { ++rows; }
    void abandon_table() override {}
    void keep_table() override {
      rows_when_kept = rows;
      original_in_place = t_.file("firma7/T.DBF") == original_;
    }
    int rows = 0;
    int rows_when_kept = -1;
    bool original_in_place = false;

   private:
    test_support::TestContext& t_;
    std::string original_;
  };
  const auto image = DbfBuilder().field("A", 'C', 2).field("a", 'C', 2).record({"x", "y"}).build();
  put_table(t, "T.DBF", image);
  KeptBeforeReplacement sink(t, image.dbf);

  CHECASTRU(t.ctx, kVdir, &sink);

  EXPECT_EQ(sink.rows_when_kept, 1);
  EXPECT_TRUE(sink.original_in_place);
  EXPECT_NE(t.file("firma7/T.DBF"), image.dbf);
}

struct HeaderCase {
  const char* what;
  int count_change;
  int header_change;
  std::string tail;  // in place of the table's end mark
  std::string line;
};

class DamagedHeaderTest : public RebuildRowsTest,
                          public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(DamagedHeaderTest, IsNotRebuiltAndSaysWhatDoesNotFit) {
  const HeaderCase& c = GetParam();
  std::string dbf = clientes().record({"1"}).record({"2"}).record({"3"}).build().dbf;
  dbf[4] = static_cast<char>(dbf[4] + c.count_change);
  dbf[8] = static_cast<char>(dbf[8] + c.header_change);
  dbf.pop_back();
  dbf += c.tail;
  t.memory.add_file("firma7/CLIENTES.DBF", dbf);
  put_table(t, "OUTRA.DBF", clientes().record({"9"}).build());
  // without repeated names: left as it is, with no line, whatever its header
  std::string unique = DbfBuilder().field("A", 'C', 3).record({"x"}).build().dbf;
  unique[4] = 7;
  t.memory.add_file("firma7/UNICA.DBF", unique);

  CHECASTRU(t.ctx, kVdir, &recorded);
  EXPECT_EQ(t.file("firma7/UNICA.DBF"), unique);
  EXPECT_EQ(t.log.bytes().find("UNICA"), std::string::npos);

  EXPECT_NE(t.log.bytes().find("\r\nArquivo:CLIENTES.DBF\r\n" + c.line + "\r\n\r\n"),
            std::string::npos)
      << t.log.bytes();
  EXPECT_EQ(t.file("firma7/CLIENTES.DBF"), dbf);
  EXPECT_EQ(t.memory.kind("firma7/ok/CLIENTES.DBF"), platform::FileKind::none);
  EXPECT_NE(t.log.bytes().find("Arquivo:OUTRA.DBF"), std::string::npos);
  EXPECT_NE(t.log.bytes().find("Arquivos convertidos          1"), std::string::npos);
}

// The worked example's table: header 257 bytes, records of 174, so three records and the
// end mark make 780 bytes.
INSTANTIATE_TEST_SUITE_P(
    Headers, DamagedHeaderTest,
    ::testing::Values(HeaderCase{"CountAboveRecords", 1, 0, "\x1A",
                                 "Cabe\x87"
                                 "alho danificado -> Registros=         4 Tamanho=       780"
                                 " Esperado=       954"},
                      HeaderCase{"PartialLastRecord", 0, 0,
                                 "\x1A"
                                 "12345",
                                 "Cabe\x87"
                                 "alho danificado -> Registros=         3 Tamanho=       785"
                                 " Esperado=       780"},
                      HeaderCase{"HeaderOneFieldTooLong", 0, 32, "\x1A",
                                 "Cabe\x87"
                                 "alho danificado -> Tamanho do cabe\x87"
                                 "alho=       289 Esperado=       257"},
                      // the size fits a file without its end byte, the records one byte late
                      HeaderCase{"HeaderOneByteTooLong", 0, 1, "\x1A",
                                 "Cabe\x87"
                                 "alho danificado -> Tamanho do cabe\x87"
                                 "alho=       258 Esperado=       257"},
                      HeaderCase{"NoTerminator", 0, -1, "",
                                 "Cabe\x87"
                                 "alho danificado -> Tamanho do cabe\x87"
                                 "alho=       256 Esperado=       257 Sem 0x0D no fim dos campos"}),
    [](const auto& c) { return std::string(c.param.what); });

}  // namespace
}  // namespace campofix::repair
