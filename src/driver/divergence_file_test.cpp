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

constexpr std::string_view kHeaderRow =
    "empresa,arquivo,registro,campo,mantido,descartado,posicao,motivo\r\n";

std::string contents(platform::MemoryFileSystem& fs) {
  auto bytes = fs.contents("divergencias.csv");
  return bytes ? bytes.value() : "<missing>";
}

Divergence row(std::string_view kept, std::string_view dropped, DivergenceReason reason,
               std::string_view table = "CLIENTES.DBF") {
  return {table, 2, "NOME", kept, dropped, 4, reason};
}

TEST(DivergenceFileTest, RunWithoutRowsLeavesNoFileAndRemovesAnEarlierOne) {
  platform::MemoryFileSystem fs;
  fs.add_file("divergencias.csv", "old");
  test_support::ScriptedErrors errors;
  {
    DivergenceFile file(fs, errors);
    file.start_run();
    file.flush();
    EXPECT_EQ(file.summary(), "");
  }
  EXPECT_EQ(fs.kind("divergencias.csv"), platform::FileKind::none);
  EXPECT_TRUE(errors.seen().empty());
}

// A link planted under the file's name by another user is replaced, never written through.
TEST(DivergenceFileTest, NeverWritesThroughAnotherUsersLink) {
  platform::MemoryFileSystem fs;
  test_support::ScriptedErrors errors;
  fs.add_file("elsewhere/victim", "their bytes");
  DivergenceFile file(fs, errors);
  file.start_run();
  fs.set_running_user(1001, 0);
  fs.add_link("divergencias.csv", "elsewhere/victim");
  fs.set_running_user(1000, 100);
  file.set_company(7);
  file.add(row("MARIA", "JOSE", DivergenceReason::conflict));
  file.flush();
  EXPECT_EQ(fs.contents("elsewhere/victim").value(), "their bytes");
  EXPECT_EQ(contents(fs).substr(0, kHeaderRow.size()), kHeaderRow);
  EXPECT_TRUE(errors.seen().empty());
}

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
    file.start_run();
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
        RowCase{"TableNameAsUtf8", row("a", "b", DivergenceReason::conflict, "A\x87\xE4O.DBF"),
                "7,A\xC3\xA7\xC3\xB5O.DBF,2,NOME,a,b,4,conflito"}),
    [](const auto& c) { return std::string(c.param.what); });

TEST(DivergenceFileTest, CountsRowsAndTablesForTheSummary) {
  platform::MemoryFileSystem fs;
  test_support::ScriptedErrors errors;
  DivergenceFile file(fs, errors);
  file.start_run();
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
  file.start_run();
  file.add(row("MARIA", "JOSE", DivergenceReason::conflict));
  file.flush();
  EXPECT_EQ(fs.info("divergencias.csv", platform::Links::follow).value().mode, 0600u);
}

TEST(DivergenceFileTest, RowsReachTheFileAsTheBufferFills) {
  platform::MemoryFileSystem fs;
  test_support::ScriptedErrors errors;
  DivergenceFile file(fs, errors);
  file.start_run();
  const std::string long_text(1000, 'x');
  for (int i = 0; i < 100; ++i) file.add(row(long_text, "b", DivergenceReason::conflict));
  const std::string written = contents(fs);
  EXPECT_GT(written.size(), 64u * 1024);
  EXPECT_LT(written.size(), 100u * 1000);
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
    EXPECT_EQ(fs.kind("divergencias.csv"), platform::FileKind::none);

    file.begin_table();
    file.add(row("a", "b", DivergenceReason::conflict, "A.DBF"));
    file.begin_table();
    file.add(row("c", "d", DivergenceReason::conflict, "B.DBF"));
    if (written_out) file.flush();
    file.add(row("e", "f", DivergenceReason::conflict, "B.DBF"));
    file.abandon_table();
    file.flush();
    EXPECT_EQ(contents(fs), std::string(kHeaderRow) + "0,A.DBF,2,NOME,a,b,4,conflito\r\n");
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
    if (answer == Answer::retry) {
      EXPECT_EQ(contents(memory), full);
    } else {
      EXPECT_NE(contents(memory), full);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Calls, DivergenceFailureTest,
                         ::testing::Values(FailureCase{"Create", 1, platform::kCreateError},
                                           FailureCase{"Write", 2, 1006}),
                         [](const auto& c) { return std::string(c.param.what); });

}  // namespace
}  // namespace campofix::driver
