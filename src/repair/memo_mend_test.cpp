// The mending of a memo file and of the references to it (the unattended repair's), with and
// without repeated names: under the same verified backup of the table and of its memo file,
// one rename a file; the next free block set at the file's end, its other bytes as they were;
// references that name no memo set blank, each with its row; a missing memo file made anew,
// the original table kept in ok with its references. The form's run leaves all of it as the
// rebuild has always left it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/errors/noting_error_handler.h"
#include "platform/table/memo_file.h"
#include "repair/memo_mend.h"
#include "repair/scan.h"
#include "testing/repair_fixture.h"
#include "testing/scripted_errors.h"
#include "testing/table_dump.h"

namespace campofix::repair {
namespace {

using test_support::DbfBuilder;
using test_support::DbfImage;
using test_support::record_bytes;

struct MemoRow {
  std::uint64_t record;
  std::string field;
  std::string dropped;
  int position;
  bool operator==(const MemoRow&) const = default;
};

void PrintTo(const MemoRow& r, std::ostream* os) {
  *os << r.record << "," << r.field << ",[" << r.dropped << "]," << r.position;
}

// The rows of references set blank; every other row is counted apart.
class MemoRows final : public DivergenceSink {
 public:
  void begin_table() override { start = rows.size(); }
  void add(const Divergence& d) override {
    if (d.reason != DivergenceReason::absent_memo) {
      ++others;
      return;
    }
    EXPECT_EQ(d.table, "T.DBF");
    EXPECT_EQ(d.kept, "");
    rows.push_back({d.record, std::string(d.field), std::string(d.dropped), d.position});
  }
  void abandon_table() override { rows.resize(start); }
  std::vector<MemoRow> rows;
  std::size_t start = 0;
  int others = 0;
};

// Four records: A, B, with `repeated` a second field named A (lower case, empty), and OBS,
// whose memos are blocks 1, 2 and 3 (the last two blocks long, to block 4) of five, named by
// records 1, 2 and 4. OBS's reference of record r is at `reference_at(r)`.
DbfImage four_records(bool repeated) {
  DbfBuilder b;
  b.field("A", 'C', 4).field("B", 'N', 3);
  if (repeated) b.field("a", 'C', 4);
  b.field("OBS", 'M', 10);
  const auto texts = [&](std::string a, std::string n, std::string obs) {
    std::vector<std::string> out{std::move(a), std::move(n)};
    if (repeated) out.emplace_back();
    out.push_back(std::move(obs));
    return out;
  };
  b.record(texts("um", "1", "primeira")).record(texts("dois", "2", "segunda"), true);
  b.record(texts("tres", "3", "")).record(texts("qua", "4", std::string(600, 'q')));
  return b.build();
}

std::size_t header_of(bool repeated) { return 32 + 32 * (repeated ? 4 : 3) + 1; }
std::size_t length_of(bool repeated) { return repeated ? 22 : 18; }
std::size_t reference_at(bool repeated, int record) {
  return header_of(repeated) + length_of(repeated) * static_cast<std::size_t>(record - 1) +
         length_of(repeated) - 10;
}
int obs_position(bool repeated) { return repeated ? 4 : 3; }

struct MemoMendCase {
  const char* what;
  std::function<void(DbfImage&, bool repeated)> damage;
  bool memo_file;                    // T.DBT is there
  std::vector<int> blanked;          // the records whose references are set blank
  std::vector<std::string> dropped;  // as they were
  bool next_free = false;            // the memo file's next free block set
  std::string header_line;           // "" when the header is not mended
  std::string memo_line;
};

struct MemoMendParam {
  MemoMendCase mend;
  bool repeated;
};

class MemoMendTest : public ::testing::TestWithParam<MemoMendParam> {
 protected:
  MemoMendTest() { enter_company(t); }
  test_support::ScriptedErrors errors;
  test_support::TestContext t{{.errors = &errors}};
  MemoRows rows;
};

TEST_P(MemoMendTest, MendsWhatItNamesUnderTheBackupAndKeepsWhatItBlanks) {
  const MemoMendCase& c = GetParam().mend;
  const bool repeated = GetParam().repeated;
  DbfImage image = four_records(repeated);
  c.damage(image, repeated);
  put_table(t.memory, "T.DBF", image, c.memo_file ? "T.DBT" : "");

  CHECASTRU(t.ctx, kVdir, &rows, nullptr, true);

  // The backup: the table and its memo file as they were.
  EXPECT_EQ(t.file("firma7/ok/T.DBF"), image.dbf);
  if (c.memo_file) {
    EXPECT_EQ(t.file("firma7/ok/T.DBT"), image.dbt);
  } else {
    EXPECT_EQ(t.memory.kind("firma7/ok/T.DBT"), platform::FileKind::none);
  }
  // The memo file: a new empty one, its next free block set at its end, or as it was.
  std::string memo = image.dbt;
  if (!c.memo_file) memo = platform::MemoFile::empty_file();
  if (c.next_free) memo[0] = static_cast<char>(mended_next_free(memo.size()));
  EXPECT_EQ(t.file("firma7/T.DBT"), memo);
  // The table: the references blanked, each with its row, and without repeated names every
  // other byte but the date (and the count, the tail, the end byte where those were mended).
  std::vector<MemoRow> expected_rows;
  for (std::size_t i = 0; i < c.blanked.size(); ++i) {
    expected_rows.push_back(
        {static_cast<std::uint64_t>(c.blanked[i]), "OBS", c.dropped[i], obs_position(repeated)});
  }
  EXPECT_EQ(rows.rows, expected_rows);
  EXPECT_EQ(rows.others, 0);
  const std::string in_place = t.file("firma7/T.DBF");
  if (!repeated && c.header_line.empty()) {
    std::string expected = image.dbf;
    for (const int r : c.blanked) expected.replace(reference_at(false, r), 10, 10, ' ');
    EXPECT_EQ(in_place.substr(4), expected.substr(4));
    EXPECT_EQ(in_place.substr(1, 3) == image.dbf.substr(1, 3), c.blanked.empty());
  }
  // Every memo the records still refer to reads as before, through the engine as ever.
  const test_support::TableDump dump = test_support::dump_table(t.tables, ".\\firma7\\T.DBF");
  ASSERT_TRUE(dump.opened);
  ASSERT_EQ(dump.records.size(), 4u);
  const std::vector<std::string> texts{"primeira", "segunda", "", std::string(600, 'q')};
  // Rebuilt with one field per name, the single ones first: B, OBS, A.
  const std::size_t obs = repeated ? 1 : 2;
  ASSERT_EQ(dump.structure[obs].name, "OBS");
  for (int r = 1; r <= 4; ++r) {
    const bool gone =
        std::find(c.blanked.begin(), c.blanked.end(), r) != c.blanked.end() || !c.memo_file;
    const platform::Value& text = dump.records[static_cast<std::size_t>(r - 1)][obs];
    EXPECT_EQ(text.as_text(), gone ? "" : texts[static_cast<std::size_t>(r - 1)]) << r;
  }
  // Named in the run log: what was mended, and for a new memo file where the old one went.
  const std::string head =
      "\r\nArquivo:T.DBF\r\n" + c.header_line + (c.header_line.empty() ? "" : "\r\n");
  EXPECT_NE(t.log.bytes().find(head + c.memo_line + "\r\n"), std::string::npos) << t.log.bytes();
  EXPECT_EQ(t.log.bytes().find("A tabela original, com as refer\x88ncias, est\xA0 em ok") !=
                std::string::npos,
            !c.memo_file);
  EXPECT_TRUE(errors.seen().empty());

  // A look at the table now finds no damage left.
  platform::NotingErrorHandler alerts;
  platform::TableEngine engine(t.memory, alerts, t.clock, platform::TableAccess::read_only);
  ASSERT_TRUE(engine.open(".\\firma7\\T.DBF", false));
  EXPECT_FALSE(engine.size_fit().damaged());
}

void refer(DbfImage& image, bool repeated, int record, const std::string& reference) {
  image.dbf.replace(reference_at(repeated, record), 10, reference);
}

const char* const kMended = "Memos reparados ->";

std::string ten(std::uint64_t n) {
  std::string s = std::to_string(n);
  return std::string(10 - s.size(), ' ') + s;
}

const MemoMendCase kMemoMends[] = {
    {"NextFreeInsideTheUsedBlocks",
     [](DbfImage& i, bool) { i.dbt[0] = 2; },
     true,
     {},
     {},
     true,
     "",
     std::string(kMended) + " Proximo livre=" + ten(2) + " Agora=" + ten(5)},
    {"NextFreePastTheEnd",
     [](DbfImage& i, bool) { i.dbt[0] = 9; },
     true,
     {},
     {},
     true,
     "",
     std::string(kMended) + " Proximo livre=" + ten(9) + " Agora=" + ten(5)},
    {"ReferencePastTheEnd",
     [](DbfImage& i, bool r) { refer(i, r, 3, "        99"); },
     true,
     {3},
     {"99"},
     false,
     "",
     std::string(kMended) + " Refer\x88ncias apagadas=" + ten(1)},
    {"ReferenceNoBlockNumber",
     [](DbfImage& i, bool r) { refer(i, r, 3, "    1x    "); },
     true,
     {3},
     {"1x"},
     false,
     "",
     std::string(kMended) + " Refer\x88ncias apagadas=" + ten(1)},
    {"MemoFileMissing",
     [](DbfImage&, bool) {},
     false,
     {1, 2, 4},
     {"1", "2", "3"},
     false,
     "",
     std::string(kMended) + " Refer\x88ncias apagadas=" + ten(3) +
         " Arquivo de memos criado vazio"},
    {"ReferencePastTheEndAndTheNextFreeInUse",
     [](DbfImage& i, bool r) {
       refer(i, r, 2, "        77");
       i.dbt[0] = 1;
     },
     true,
     {2},
     {"77"},
     true,
     "",
     std::string(kMended) + " Refer\x88ncias apagadas=" + ten(1) + " Proximo livre=" + ten(1) +
         " Agora=" + ten(5)},
    {"ReferencePastTheEndAndACountAbove",
     [](DbfImage& i, bool r) {
       refer(i, r, 1, "        88");
       i.dbf[4] = 6;
     },
     true,
     {1},
     {"88"},
     false,
     "Cabe\x87"
     "alho reparado -> Registros=" +
         ten(6) + " Inteiros=" + ten(4),
     std::string(kMended) + " Refer\x88ncias apagadas=" + ten(1)},
};

std::vector<MemoMendParam> memo_mend_params() {
  std::vector<MemoMendParam> out;
  for (const MemoMendCase& c : kMemoMends) {
    for (const bool repeated : {false, true}) out.push_back({c, repeated});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Tables, MemoMendTest, ::testing::ValuesIn(memo_mend_params()),
                         [](const auto& c) {
                           return std::string(c.param.mend.what) +
                                  (c.param.repeated ? "Repeated" : "");
                         });

// The form's run rebuilds a table with repeated names as it always has, its references kept as
// stored and its memo file untouched, and leaves one without repeated names alone; a missing
// memo file is the engine's alert there.
TEST(MemoFormRunTest, LeavesTheMemoFileAndItsReferencesAsTheRebuildAlwaysHas) {
  for (const bool repeated : {false, true}) {
    test_support::ScriptedErrors errors;
    test_support::TestContext t{{.errors = &errors}};
    enter_company(t);
    DbfImage image = four_records(repeated);
    refer(image, repeated, 3, "        99");
    image.dbt[0] = 2;
    put_table(t.memory, "T.DBF", image, "T.DBT");
    MemoRows rows;

    CHECASTRU(t.ctx, kVdir, &rows, nullptr, false);

    EXPECT_EQ(t.file("firma7/T.DBT"), image.dbt) << repeated;
    EXPECT_TRUE(rows.rows.empty());
    EXPECT_EQ(t.log.bytes().find("Memos"), std::string::npos) << t.log.bytes();
    if (repeated) {
      // Rebuilt as B, OBS, A.
      EXPECT_EQ(record_bytes(t.file("firma7/T.DBF"), 2).substr(4, 10), "        99");
    } else {
      EXPECT_EQ(t.file("firma7/T.DBF"), image.dbf);
    }
    EXPECT_TRUE(errors.seen().empty());
  }
  test_support::ScriptedErrors errors;
  test_support::TestContext t{{.errors = &errors}};
  enter_company(t);
  const DbfImage image = four_records(true);
  put_table(t.memory, "T.DBF", image);
  CHECASTRU(t.ctx, kVdir);
  EXPECT_EQ(t.file("firma7/T.DBF"), image.dbf);
  EXPECT_EQ(t.memory.kind("firma7/T.DBT"), platform::FileKind::none);
  ASSERT_EQ(errors.seen().size(), 1u);
  EXPECT_EQ(errors.seen()[0].sub_code, platform::kMemoOpenError);
}

}  // namespace
}  // namespace campofix::repair
