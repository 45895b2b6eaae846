#include "driver/divergence_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/errors/engine_error.h"
#include "testing/faulty_file_system.h"
#include "testing/memory_file_system.h"
#include "testing/scripted_errors.h"

namespace campofix::driver {
namespace {

using Answer = test_support::ScriptedErrors::Answer;
using repair::Divergence;
using repair::DivergenceReason;

// Spelled out in full rather than taken from the program's texts, so that a change to the header
// there fails here. Its eight columns are the count to which file_end fills up a cut row.
constexpr std::string_view kHeaderRow =
    "empresa,arquivo,registro,campo,mantido,descartado,posicao,motivo\r\n";

// The marker tells a file that does not exist from one that exists but is empty, which gives "".
std::string contents(platform::MemoryFileSystem& fs) {
  auto bytes = fs.contents("divergencias.csv");
  return bytes ? bytes.value() : "<missing>";
}

// Record 2, field NOME and position 4 are fixed, so an expected line varies only in the table, the
// two values and the reason.
Divergence row(std::string_view kept, std::string_view dropped, DivergenceReason reason,
               std::string_view table = "CLIENTES.DBF") {
  return {table, 2, "NOME", kept, dropped, 4, reason};
}

// The file is opened by the first add, so a flush and the destructor without rows touch nothing.
// Even "old", which does not end as a whole row, is not closed off.
TEST(DivergenceFileTest, RunWithoutRowsLeavesNoFileAndAnEarlierOneAsItIs) {
  for (const bool earlier : {false, true}) {
    platform::MemoryFileSystem fs;
    if (earlier) fs.add_file("divergencias.csv", "old");
    test_support::ScriptedErrors errors;
    {
      DivergenceFile file(fs, errors);
      file.flush();
      EXPECT_EQ(file.summary(), "");
    }
    EXPECT_EQ(contents(fs), earlier ? "old" : "<missing>");
    EXPECT_TRUE(errors.seen().empty());
  }
}

// An earlier run's rows are in no other file (the tables it rebuilt have no duplicates
// left to report): its file is continued, never emptied. A row it left cut short (a crash,
// a full disk of an earlier version) is ended as it stands, its missing columns empty.
struct EarlierCase {
  // `before_new_rows` is the earlier content as it must stand once its cut row, if any, has been
  // ended; the new row follows it directly.
  const char* what;
  std::string earlier;
  std::string before_new_rows;
};

class DivergenceEarlierFileTest : public ::testing::TestWithParam<EarlierCase> {};

// The add opens the file, scans it for its last whole row and puts the closing bytes at the front
// of the buffer. The destructor then writes closing and new row together at the old end of the
// file.
TEST_P(DivergenceEarlierFileTest, IsContinuedAfterItsLastWholeRow) {
  platform::MemoryFileSystem fs;
  fs.add_file("divergencias.csv", GetParam().earlier);
  test_support::ScriptedErrors errors;
  {
    DivergenceFile file(fs, errors);
    file.set_company(7);
    file.begin_table();
    file.add(row("MARIA", "JOSE", DivergenceReason::conflict));
  }
  EXPECT_EQ(contents(fs),
            GetParam().before_new_rows + "7,CLIENTES.DBF,2,NOME,MARIA,JOSE,4,conflito\r\n");
  EXPECT_TRUE(errors.seen().empty());
}

const std::string kEarlierRow = "1,A.DBF,1,X,a,b,2,conflito\r\n";

// A cut row is filled up to eight fields: "1,A.DBF,1,X,ab" has five, so it gets three commas and
// CR LF. After a lone CR only the LF is added. A cut inside quotes first gets a closing quote. In
// the last case the doubled quotes switch the quoted state twice and so leave it unchanged, and
// the comma after "a" is inside quotes and not counted: six fields, so two commas.
INSTANTIATE_TEST_SUITE_P(
    Ends, DivergenceEarlierFileTest,
    ::testing::Values(
        EarlierCase{"Empty", "", std::string(kHeaderRow)},
        EarlierCase{"WholeRows", std::string(kHeaderRow) + kEarlierRow,
                    std::string(kHeaderRow) + kEarlierRow},
        EarlierCase{"HeaderOnly", std::string(kHeaderRow), std::string(kHeaderRow)},
        EarlierCase{"CutInAField", std::string(kHeaderRow) + "1,A.DBF,1,X,ab",
                    std::string(kHeaderRow) + "1,A.DBF,1,X,ab,,,\r\n"},
        EarlierCase{"CutAfterItsCr", std::string(kHeaderRow) + "1,A.DBF,1,X,a,b,2,conflito\r",
                    std::string(kHeaderRow) + kEarlierRow},
        // A line end inside quotes is a memo's, not a row's end.
        EarlierCase{"CutInAQuotedMemo", std::string(kHeaderRow) + "1,A.DBF,1,X,\"linha 1\r\n",
                    std::string(kHeaderRow) + "1,A.DBF,1,X,\"linha 1\r\n\",,,\r\n"},
        EarlierCase{"CutAfterADoubledQuote",
                    std::string(kHeaderRow) + "1,A.DBF,1,X,\"say \"\"hi\"\"\",\"a,",
                    std::string(kHeaderRow) + "1,A.DBF,1,X,\"say \"\"hi\"\"\",\"a,\",,\r\n"}),
    [](const auto& c) { return std::string(c.param.what); });

// A table not replaced after all takes back its own rows only, never the earlier run's.
TEST(DivergenceFileTest, AnAbandonedTableLeavesTheEarlierRunsRows) {
  for (const bool written_out : {false, true}) {
    platform::MemoryFileSystem fs;
    const std::string earlier = std::string(kHeaderRow) + kEarlierRow;
    fs.add_file("divergencias.csv", earlier);
    test_support::ScriptedErrors errors;
    DivergenceFile file(fs, errors);
    file.begin_table();
    file.add(row("a", "b", DivergenceReason::conflict, "A.DBF"));
    if (written_out) file.keep_table();
    file.abandon_table();
    file.flush();
    EXPECT_EQ(contents(fs), earlier);
    file.begin_table();
    file.add(row("c", "d", DivergenceReason::conflict, "B.DBF"));
    file.flush();
    // The company column is "0", its initial value, since set_company was not called.
    EXPECT_EQ(contents(fs), earlier + "0,B.DBF,2,NOME,c,d,4,conflito\r\n");
  }
}

// The operator may have made the name a link to keep the file elsewhere: a link of the
// running user or of root is followed, as for the run log, and stays a link.
TEST(DivergenceFileTest, FollowsALinkOfTheRunningUserOrOfRoot) {
  // The link is made as `owner`, then the run goes on as user 1000, so the first pass has the
  // user's own link and the second one of root.
  for (const std::uint32_t owner : {1000u, 0u}) {
    platform::MemoryFileSystem fs;
    test_support::ScriptedErrors errors;
    fs.add_file("elsewhere/rows.csv", std::string(kHeaderRow) + kEarlierRow);
    fs.set_running_user(owner, 0);
    fs.add_link("divergencias.csv", "elsewhere/rows.csv");
    fs.set_running_user(1000, 100);
    {
      DivergenceFile file(fs, errors);
      file.set_company(7);
      file.add(row("MARIA", "JOSE", DivergenceReason::conflict));
    }
    EXPECT_EQ(fs.info("divergencias.csv", platform::Links::not_followed).value().kind,
              platform::FileKind::link);
    EXPECT_EQ(
        fs.contents("elsewhere/rows.csv").value(),
        std::string(kHeaderRow) + kEarlierRow + "7,CLIENTES.DBF,2,NOME,MARIA,JOSE,4,conflito\r\n");
    EXPECT_TRUE(errors.seen().empty());
  }
}

// A link planted under the file's name by another user is replaced, never written through.
TEST(DivergenceFileTest, NeverWritesThroughAnotherUsersLink) {
  platform::MemoryFileSystem fs;
  test_support::ScriptedErrors errors;
  fs.add_file("elsewhere/victim", "their bytes");
  // Constructing the object opens nothing, so the link planted afterwards is already there when
  // add first opens the file.
  DivergenceFile file(fs, errors);
  fs.set_running_user(1001, 0);
  fs.add_link("divergencias.csv", "elsewhere/victim");
  fs.set_running_user(1000, 100);
  file.set_company(7);
  file.add(row("MARIA", "JOSE", DivergenceReason::conflict));
  file.flush();
  EXPECT_EQ(fs.contents("elsewhere/victim").value(), "their bytes");
  // A header at the start shows that a new file was begun under the name, not a continued one.
  EXPECT_EQ(contents(fs).substr(0, kHeaderRow.size()), kHeaderRow);
  EXPECT_TRUE(errors.seen().empty());
}

// `line` is the row without its CR LF, which the test adds after the header.
struct RowCase {
  const char* what;
  Divergence divergence;
  std::string line;
};

class DivergenceRowTest : public ::testing::TestWithParam<RowCase> {};

TEST_P(DivergenceRowTest, WritesOneCsvRow) {
  platform::MemoryFileSystem fs;
  test_support::ScriptedErrors errors;
  {
    DivergenceFile file(fs, errors);
    file.set_company(7);
    file.add(GetParam().divergence);
  }
  EXPECT_EQ(contents(fs), std::string(kHeaderRow) + GetParam().line + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DivergenceRowTest,
    ::testing::Values(
        RowCase{"Conflict", row("MARIA", "JOSE", DivergenceReason::conflict),
                "7,CLIENTES.DBF,2,NOME,MARIA,JOSE,4,conflito"},
        RowCase{"Cut", row("ABC", "ABCDEF", DivergenceReason::cut),
                "7,CLIENTES.DBF,2,NOME,ABC,ABCDEF,4,cortado"},
        RowCase{"Rounded", row("1.3", "1.25", DivergenceReason::rounded),
                "7,CLIENTES.DBF,2,NOME,1.3,1.25,4,arredondado"},
        RowCase{"Width", row("****", "12345", DivergenceReason::width),
                "7,CLIENTES.DBF,2,NOME,****,12345,4,largura"},
        RowCase{"Type", row("", "20240131", DivergenceReason::type),
                "7,CLIENTES.DBF,2,NOME,,20240131,4,tipo"},
        RowCase{"QuotesWhereNeeded", row("a,b", "say \"hi\"", DivergenceReason::conflict),
                "7,CLIENTES.DBF,2,NOME,\"a,b\",\"say \"\"hi\"\"\",4,conflito"},
        RowCase{"MemoLinesQuoted", row("linha 1\r\nlinha 2", "x\ny", DivergenceReason::conflict),
                "7,CLIENTES.DBF,2,NOME,\"linha 1\r\nlinha 2\",\"x\ny\",4,conflito"},
        RowCase{"Cp850AsUtf8", row("CONCEI\x80\xC7O", "S\xC6O", DivergenceReason::conflict),
                "7,CLIENTES.DBF,2,NOME,CONCEI\xC3\x87\xC3\x83O,S\xC3\xA3O,4,conflito"},
        // 0xF0 is the soft hyphen, not the "-" the screen shows for it.
        RowCase{"EveryHighByteItsOwnCharacter",
                row("a-b",
                    "a\xF0"
                    "b\xFF",
                    DivergenceReason::conflict),
                "7,CLIENTES.DBF,2,NOME,a-b,a\xC2\xAD"
                "b\xC2\xA0,4,conflito"},
        // 0x80, the lowest high byte, alone in a value: its own character too, never raw.
        RowCase{"TheLowestHighByteAlone", row("\x80", "x\x80y", DivergenceReason::conflict),
                "7,CLIENTES.DBF,2,NOME,\xC3\x87,x\xC3\x87y,4,conflito"},
        RowCase{"TableNameAsUtf8", row("a", "b", DivergenceReason::conflict, "A\x87\xE4O.DBF"),
                "7,A\xC3\xA7\xC3\xB5O.DBF,2,NOME,a,b,4,conflito"}),
    [](const auto& c) { return std::string(c.param.what); });

// A table is counted at its first row after begin_table, not by its name: B.DBF of company 1 and
// B.DBF of company 2 are two, which with A.DBF makes three. The summary is read at one row and at
// four to cover both singular and plural wording.
TEST(DivergenceFileTest, CountsRowsAndTablesForTheSummary) {
  platform::MemoryFileSystem fs;
  test_support::ScriptedErrors errors;
  DivergenceFile file(fs, errors);
  file.set_company(1);
  file.begin_table();
  file.add(row("a", "b", DivergenceReason::conflict, "A.DBF"));
  EXPECT_EQ(file.summary(),
            "campofix: 1 valor n\xC3\xA3o mantido em 1 tabela; ver divergencias.csv");
  file.add(row("a", "b", DivergenceReason::cut, "A.DBF"));
  file.begin_table();
  file.add(row("a", "b", DivergenceReason::cut, "B.DBF"));
  file.set_company(2);
  file.begin_table();
  file.add(row("a", "b", DivergenceReason::cut, "B.DBF"));
  EXPECT_EQ(file.rows(), 4u);
  EXPECT_EQ(file.tables(), 3u);
  EXPECT_EQ(file.summary(),
            "campofix: 4 valores n\xC3\xA3o mantidos em 3 tabelas; ver divergencias.csv");
}

// It holds the tables' values: only its owner may read it, whatever the umask gives.
TEST(DivergenceFileTest, IsReadableByItsOwnerOnly) {
  platform::MemoryFileSystem fs;
  test_support::ScriptedErrors errors;
  DivergenceFile file(fs, errors);
  file.add(row("MARIA", "JOSE", DivergenceReason::conflict));
  file.flush();
  // 0600 is read and write for the owner and nothing for group or others; it comes from the
  // owner_only access that open_file asks for.
  EXPECT_EQ(fs.info("divergencias.csv", platform::Links::follow).value().mode, 0600u);
}

TEST(DivergenceFileTest, RowsReachTheFileAsTheBufferFills) {
  platform::MemoryFileSystem fs;
  test_support::ScriptedErrors errors;
  DivergenceFile file(fs, errors);
  const std::string long_text(1000, 'x');
  // Each row takes 1037 bytes and the header 66, so the 64th row brings the buffer to 66434 bytes,
  // past its limit of 65536, and it is written out. The other 36 rows stay buffered, which keeps
  // the file below the upper bound.
  for (int i = 0; i < 100; ++i) file.add(row(long_text, "b", DivergenceReason::conflict));
  const std::string written = contents(fs);
  EXPECT_GT(written.size(), 64u * 1024);
  EXPECT_LT(written.size(), 100u * 1000);
}

// The rows of a table go to the file before the table replaces its original, so that a
// run cut short after the replacement still has them.
TEST(DivergenceFileTest, ATablesRowsAreWrittenOutBeforeItIsReplaced) {
  platform::MemoryFileSystem fs;
  test_support::ScriptedErrors errors;
  DivergenceFile file(fs, errors);
  file.begin_table();
  file.add(row("a", "b", DivergenceReason::conflict, "A.DBF"));
  // The first add has already created the file, but the header and the row are still in the
  // buffer, so it is empty rather than missing.
  EXPECT_EQ(contents(fs), "");
  file.keep_table();
  EXPECT_EQ(contents(fs), std::string(kHeaderRow) + "0,A.DBF,2,NOME,a,b,4,conflito\r\n");
}

TEST(DivergenceFileTest, RowsOfAnAbandonedTableAreTakenBack) {
  for (const bool written_out : {false, true}) {
    platform::MemoryFileSystem fs;
    test_support::ScriptedErrors errors;
    DivergenceFile file(fs, errors);
    file.begin_table();
    file.add(row("a", "b", DivergenceReason::conflict, "A.DBF"));
    file.abandon_table();
    file.flush();
    // This run made the file for that one table, so the abandon removes it instead of leaving a
    // header without rows.
    EXPECT_EQ(fs.kind("divergencias.csv"), platform::FileKind::none);

    // The add has to make the file anew, since the abandon closed and removed it. A.DBF's row then
    // belongs to an earlier table and must survive when B.DBF is abandoned.
    file.begin_table();
    file.add(row("a", "b", DivergenceReason::conflict, "A.DBF"));
    file.begin_table();
    file.add(row("c", "d", DivergenceReason::conflict, "B.DBF"));
    // With the flush, B.DBF has one row in the file and one in the buffer, so the abandon must
    // clear the buffer and also truncate the file. Without it, everything is still buffered and
    // only the buffer is shortened.
    if (written_out) file.flush();
    file.add(row("e", "f", DivergenceReason::conflict, "B.DBF"));
    file.abandon_table();
    file.flush();
    EXPECT_EQ(contents(fs), std::string(kHeaderRow) + "0,A.DBF,2,NOME,a,b,4,conflito\r\n");
    // Both abandoned tables are taken out of the counts as well, leaving A.DBF's single row.
    EXPECT_EQ(file.rows(), 1u);
    EXPECT_EQ(file.tables(), 1u);
    EXPECT_TRUE(errors.seen().empty());
  }
}

struct FailureCase {
  const char* what;
  std::uint64_t failing_call;  // 1: the file's creation, 2: the write of its rows
  int sub_code;
};

class DivergenceFailureTest : public ::testing::TestWithParam<FailureCase> {};

// One failure is injected and answered once. After Retry the same step is repeated and both rows
// arrive. After Default the second add and flush must raise no further error, hence exactly one
// seen in either pass.
TEST_P(DivergenceFailureTest, IsAlertedRetriedAndGivenUpOnDefault) {
  for (const Answer answer : {Answer::retry, Answer::use_default}) {
    platform::MemoryFileSystem memory;
    platform::FaultyFileSystem fs(memory);
    fs.fail_at(GetParam().failing_call);
    test_support::ScriptedErrors errors;
    errors.answer(answer);
    {
      DivergenceFile file(fs, errors);
      file.add(row("a", "b", DivergenceReason::conflict));
      file.flush();
      file.add(row("c", "d", DivergenceReason::conflict));
      file.flush();
    }
    ASSERT_EQ(errors.seen().size(), 1u);
    const platform::EngineError& error = errors.seen()[0];
    EXPECT_EQ(error.message(), "Error FILE/" + std::to_string(GetParam().sub_code) + "  " +
                                   GetParam().what + " error: divergencias.csv");
    EXPECT_TRUE(error.can_retry && error.can_default);
    const std::string full = std::string(kHeaderRow) +
                             "0,CLIENTES.DBF,2,NOME,a,b,4,conflito\r\n"
                             "0,CLIENTES.DBF,2,NOME,c,d,4,conflito\r\n";
    // The content is read from the file system under the faulty one, so the check itself cannot
    // hit the injected failure.
    if (answer == Answer::retry) {
      EXPECT_EQ(contents(memory), full);
    } else {
      EXPECT_NE(contents(memory), full);
    }
  }
}

// After Default on a failed write the file keeps the whole rows written before, and the
// values it lacks, those of the failed write and every later one, are counted for the
// line on stdout and the run log's.
TEST(DivergenceFileTest, AFileGivenUpKeepsWholeRowsAndCountsTheValuesItLacks) {
  // A.DBF's row is safely in the file before the disk fills. Writing B.DBF's two rows then fails
  // and Default gives the file up, so these two and C.DBF's three are lacking: 5 of 6.
  platform::MemoryFileSystem memory;
  platform::FaultyFileSystem fs(memory);
  test_support::ScriptedErrors errors;  // Default
  DivergenceFile file(fs, errors);
  file.set_company(1);
  file.begin_table();
  file.add(row("a", "b", DivergenceReason::conflict, "A.DBF"));
  file.keep_table();
  fs.fail_at(fs.mutating_calls() + 1, platform::FaultyFileSystem::Repeat::full_disk);
  file.begin_table();
  file.add(row("c", "d", DivergenceReason::conflict, "B.DBF"));
  file.add(row("e", "f", DivergenceReason::cut, "B.DBF"));
  file.keep_table();
  file.begin_table();
  // The file object is still open here, but being given up is enough for add to count each row as
  // lacking without buffering it.
  for (int i = 0; i < 3; ++i) file.add(row("g", "h", DivergenceReason::conflict, "C.DBF"));
  file.flush();

  EXPECT_EQ(errors.seen().size(), 1u);
  EXPECT_EQ(contents(memory), std::string(kHeaderRow) + "1,A.DBF,2,NOME,a,b,4,conflito\r\n");
  EXPECT_EQ(file.rows(), 6u);
  EXPECT_EQ(file.lacking(), 5u);
  EXPECT_EQ(file.summary(),
            "campofix: 6 valores n\xC3\xA3o mantidos em 3 tabelas; divergencias.csv est\xC3\xA1"
            " incompleto: faltam 5 valores");
  EXPECT_EQ(file.log_line(), "Arquivo divergencias.csv incompleto, faltam          5 valores");
  // A table not replaced after all takes its lacking values back too.
  file.abandon_table();
  // Abandoning C.DBF takes back its three rows, all of them lacking: 5 - 3 = 2 lacking, 6 - 3 = 3
  // rows and two tables. None of them was in the file, so the file is not touched.
  EXPECT_EQ(file.lacking(), 2u);
  EXPECT_EQ(file.summary(),
            "campofix: 3 valores n\xC3\xA3o mantidos em 2 tabelas; divergencias.csv est\xC3\xA1"
            " incompleto: faltam 2 valores");
}

// The first row meets the failed creation and Default gives the file up. The second row then makes
// no new attempt to open it, so the operator is asked only once, and both rows count as lacking.
TEST(DivergenceFileTest, AFileThatCouldNotBeMadeLacksEveryValue) {
  platform::MemoryFileSystem memory;
  platform::FaultyFileSystem fs(memory);
  fs.fail_at(1);
  test_support::ScriptedErrors errors;  // Default
  DivergenceFile file(fs, errors);
  file.begin_table();
  file.add(row("a", "b", DivergenceReason::conflict));
  EXPECT_EQ(file.summary(),
            "campofix: 1 valor n\xC3\xA3o mantido em 1 tabela; divergencias.csv est\xC3\xA1"
            " incompleto: falta 1 valor");
  file.add(row("c", "d", DivergenceReason::conflict));
  EXPECT_EQ(errors.seen().size(), 1u);
  EXPECT_EQ(file.lacking(), 2u);
  EXPECT_EQ(contents(memory), "<missing>");
}

// Rows held for work beside them (a rebuild beside its backup copies): a failure of the file
// asks first; told the work failed, it shows no alert and takes the table's rows back, as if
// they had never come, and gives nothing up: the next table's rows reach the file. Told the
// work is sound, the alert comes as it would.
TEST(DivergenceFileTest, AHeldFailureOfWorkThatFailedTakesTheTableBackWithoutAnAlert) {
  const std::string long_text(1000, 'x');
  // The failing call: the file's creation (no file yet), the first write of the table's
  // rows, the second (the first reached the file).
  for (const std::uint64_t failing : {0u, 1u, 2u}) {
    for (const bool sound : {false, true}) {
      SCOPED_TRACE(std::to_string(failing) + (sound ? " sound" : " failed"));
      platform::MemoryFileSystem memory;
      platform::FaultyFileSystem fs(memory);
      test_support::ScriptedErrors errors;  // Default
      DivergenceFile file(fs, errors);
      std::string kept;
      if (failing > 0) {
        file.begin_table();
        file.add(row("a", "b", DivergenceReason::conflict, "A.DBF"));
        file.keep_table();
        kept = std::string(kHeaderRow) + "0,A.DBF,2,NOME,a,b,4,conflito\r\n";
      }
      fs.fail_at(fs.mutating_calls() + std::max<std::uint64_t>(failing, 1));
      int asked = 0;
      file.hold_alerts([&] {
        ++asked;
        return sound;
      });
      file.begin_table();
      for (int i = 0; i < 150; ++i) {
        file.add(row(long_text, "b", DivergenceReason::conflict, "B.DBF"));
      }
      file.hold_alerts({});
      file.abandon_table();
      file.begin_table();
      file.add(row("c", "d", DivergenceReason::conflict, "C.DBF"));
      file.keep_table();
      EXPECT_EQ(asked, 1);
      EXPECT_EQ(errors.seen().size(), sound ? 1u : 0u);
      if (!sound) {
        const std::string lead = failing > 0 ? kept : std::string(kHeaderRow);
        EXPECT_EQ(contents(memory), lead + "0,C.DBF,2,NOME,c,d,4,conflito\r\n");
        EXPECT_EQ(file.lacking(), 0u);
      }
      EXPECT_EQ(file.rows(), failing > 0 ? 2u : 1u);
    }
  }
}

// Creation is call 1 and the write call 2, so the read that open_file makes in between, looking
// for the last whole row, takes no number.
INSTANTIATE_TEST_SUITE_P(Calls, DivergenceFailureTest,
                         ::testing::Values(FailureCase{"Create", 1, platform::kCreateError},
                                           FailureCase{"Write", 2, 1006}),
                         [](const auto& c) { return std::string(c.param.what); });

}  // namespace
}  // namespace campofix::driver
