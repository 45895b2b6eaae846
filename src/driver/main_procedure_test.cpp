/*
 * Drives MAIN and run_and_show from the first key to the closed log, with files in memory and a
 * scripted terminal. Each test lays out company directories, queues the keys with the time each is
 * due, makes the call, then compares converte.txt, divergencias.csv and the screen. Keys must be
 * queued beforehand because the call returns only when the viewer is left or a ProgramExit leaves
 * it. Expected logs are put together from the line builders below, ended with the end mark.
 */
#include "driver/main_procedure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/keys.h"
#include "platform/program_exit.h"
#include "testing/dbf_builder.h"
#include "testing/scripted_errors.h"
#include "testing/table_dump.h"
#include "testing/test_context.h"
#include "testing/worked_example.h"

namespace campofix::driver {
namespace {

namespace keys = platform::keys;
using test_support::as_log_bytes;

// The first line of a company's block in the log, as wide as the 80-column screen.
const std::string kRule(80, '-');
constexpr char kEndMark = '\x1A';

// The form filled in as an operator does: first number, Enter, last number, Enter, "S".
void type_form(test_support::TestContext& t, int first, int last) {
  t.terminal.type_text(std::to_string(first));
  t.terminal.type(keys::kEnter);
  t.terminal.type_text(std::to_string(last));
  t.terminal.type(keys::kEnter);
  t.terminal.type('S');
}

// Esc for the viewer, pressed once the 0.1 s waits of `companies` are over (a key typed
// earlier would end a wait and be thrown away).
void leave_viewer_after(test_support::TestContext& t, int companies) {
  // The delay is in milliseconds, 100 for each company plus 1 to fall just after the last wait:
  // 101 for one company, 301 for three. Companies without a directory count too.
  t.terminal.type(keys::kEsc, 100 * companies + 1);
}

// The lines of a company with no table to look at, whether its directory is empty or does not
// exist. The padding inside the counts is part of the expected bytes.
std::vector<std::string> empty_scan() {
  return {"Verificando estrutura dos arquivos", "", "Existem     0 arquivos", "", "",
          "Arquivos convertidos          0",    ""};
}

std::vector<std::string> header(int company) {
  return {kRule, "Convertendo diretorio .\\firma" + std::to_string(company) + "\\"};
}

// Joins blocks in the order they are logged. The left side is taken by value, so a chain of
// several companies' blocks changes none of its operands.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The worked example's table with two records.
test_support::DbfImage clientes() {
  test_support::DbfBuilder table = test_support::worked_example_fields();
  // This record gives CIDADE two values, SANTOS at position 3 and CAMPINAS at 6, and NOME two,
  // MARIA SILVA at 4 and JOSE at 7. The earlier one is kept, so it yields two conflicts. The next
  // record yields one cut value: its city has 24 characters for a field of 20.
  table.record({"15", "", "SANTOS", "MARIA SILVA", "10.50", "CAMPINAS", "JOSE"});
  table.record({"16", "ANA", "", "", "0.00", "SAO JOSE DOS CAMPOS - SP", ""});
  return table.build();
}

std::string clean_table() {
  return test_support::DbfBuilder()
      .field("CODIGO", 'N', 5)
      .field("NOME", 'C', 20)
      .record({"1", "A"})
      .build()
      .dbf;
}

// Character values come back from a table filled with spaces to the field's width, so expected
// values need the same. A longer text would be cut to the width.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

TEST(MainTest, ARunOverOneCompanyWithoutTablesWritesTheExampleLogAndShowsIt) {
  test_support::TestContext t;
  t.memory.add_directory("firma1");
  type_form(t, 1, 1);
  leave_viewer_after(t, 1);

  EXPECT_EQ(MAIN(t.ctx), 0);

  // The whole file is compared, so a stray line or a second end mark would fail here.
  EXPECT_EQ(t.file("converte.txt"), as_log_bytes(header(1) + empty_scan()) + kEndMark);
  EXPECT_NE(t.terminal.text_row(0).find("Visualiza"), std::string::npos);
  // The viewer shows the log text from column 2, so 77 of the rule's 80 dashes are compared.
  EXPECT_EQ(t.terminal.text_row(2).substr(2, 77), std::string(77, '-'));
  EXPECT_EQ(t.terminal.colour_row(2)[2], 0x71);  // "b/w", set for the viewer
  // With no key left over, the Esc was read by the viewer and not lost in the company's wait.
  EXPECT_EQ(t.terminal.keys_left(), 0u);
}

TEST(MainTest, ARunOverTheExampleCompanyConvertsItsDamagedTable) {
  test_support::TestContext t;
  const test_support::DbfImage damaged = clientes();
  t.put_file("firma7/CLIENTES.DBF", damaged.dbf);
  t.put_file("firma7/FORNEC.DBF", clean_table());
  t.put_file("firma7/PRODUTOS.DBF", clean_table());
  type_form(t, 7, 7);
  leave_viewer_after(t, 1);

  EXPECT_EQ(MAIN(t.ctx), 0);

  const std::vector<std::string> scan = test_support::worked_example_scan_lines();
  EXPECT_EQ(t.file("converte.txt"), as_log_bytes(header(7) + scan) + kEndMark);
  // The backup under ok must be the table byte for byte as it was before the rebuild.
  EXPECT_EQ(t.file("firma7/ok/CLIENTES.DBF"), damaged.dbf);

  const test_support::TableDump rebuilt =
      test_support::dump_table(t.tables, ".\\firma7\\CLIENTES.DBF");
  ASSERT_TRUE(rebuilt.opened);
  // The seven fields of the damaged table become four, each name once. Record values below follow
  // this order, so index 3 is CIDADE.
  const platform::STRU expected_structure = {
      {"CODIGO", "N", 6, 0}, {"VALOR", "N", 12, 2}, {"NOME", "C", 40, 0}, {"CIDADE", "C", 20, 0}};
  EXPECT_EQ(rebuilt.structure, expected_structure);
  ASSERT_EQ(rebuilt.records.size(), 2u);
  EXPECT_EQ(rebuilt.records[0],
            (std::vector<platform::Value>{test_support::number("15"), test_support::number("10.50"),
                                          test_support::text(padded("MARIA SILVA", 40)),
                                          test_support::text(padded("SANTOS", 20))}));
  // Cut to 20 characters, the city keeps the space after CAMPOS and loses "- SP".
  EXPECT_EQ(rebuilt.records[1][3], test_support::text("SAO JOSE DOS CAMPOS "));
}

TEST(MainTest, ValuesTheRebuildDidNotKeepAreInDivergenciasCsv) {
  test_support::TestContext t;
  t.put_file("firma7/CLIENTES.DBF", clientes().dbf);
  t.put_file("firma7/FORNEC.DBF", clean_table());
  t.put_file("firma8/CLIENTES.DBF", clientes().dbf);
  type_form(t, 7, 8);
  leave_viewer_after(t, 2);
  // Made outside MAIN and lent by pointer, so its summary can still be read after the run.
  DivergenceFile divergences(t.fs, t.errors);

  EXPECT_EQ(MAIN(t.ctx, &divergences), 0);

  const std::string rows =
      "CLIENTES.DBF,1,NOME,MARIA SILVA,JOSE,7,conflito\r\n"
      "CLIENTES.DBF,1,CIDADE,SANTOS,CAMPINAS,6,conflito\r\n"
      "CLIENTES.DBF,2,CIDADE,SAO JOSE DOS CAMPOS,SAO JOSE DOS CAMPOS - SP,6,cortado\r\n";
  std::string expected = "empresa,arquivo,registro,campo,mantido,descartado,posicao,motivo\r\n";
  // Both companies hold the same table, so the rows repeat with another company number in front,
  // under a single heading line. Each pass takes one row up to and including its line feed; the
  // last row must end in one too, or the search would wrap to 0 and the loop would not end.
  for (const char* company : {"7,", "8,"}) {
    for (std::size_t at = 0; at < rows.size();) {
      const std::size_t end = rows.find('\n', at) + 1;
      expected += company + rows.substr(at, end - at);
      at = end;
    }
  }
  EXPECT_EQ(t.file("divergencias.csv"), expected);
  // Three values in each of two tables.
  EXPECT_EQ(divergences.summary(),
            "campofix: 6 valores n\xC3\xA3o mantidos em 2 tabelas; ver divergencias.csv");
  // Nothing of it in the run log.
  EXPECT_EQ(t.file("converte.txt").find("conflito"), std::string::npos);
}

// With no value to record, the file is neither emptied nor given a heading.
TEST(MainTest, ARunWithoutDivergencesLeavesAnEarlierDivergenciasCsvAsItIs) {
  test_support::TestContext t;
  t.put_file("divergencias.csv", "an earlier run's rows");
  t.put_file("firma1/FORNEC.DBF", clean_table());
  type_form(t, 1, 1);
  leave_viewer_after(t, 1);
  DivergenceFile divergences(t.fs, t.errors);

  EXPECT_EQ(MAIN(t.ctx, &divergences), 0);

  EXPECT_EQ(t.file("divergencias.csv"), "an earlier run's rows");
  EXPECT_EQ(divergences.summary(), "");
}

// A run ended by Quit after it rebuilt company 7's table: the rerun finds nothing left to
// repair there, so the rows of that table are the earlier run's or none. They stay, and
// the rerun's follow them.
TEST(MainTest, TheRowsOfAnInterruptedRunOutliveItsRerun) {
  test_support::TestContext t;
  t.put_file("firma7/CLIENTES.DBF", clientes().dbf);
  // The name starts with a digit, which is refused as an alias, so opening this table raises an
  // alert.
  t.put_file("firma8/2008VEND.DBF", clean_table());
  type_form(t, 7, 8);
  t.terminal.type('Q', 201);  // in firma8's alert, after the two companies' waits
  {
    // The exit skips the flush that follows the companies in run_logged. The inner scope ends this
    // object before the file is read, as the end of the program would.
    DivergenceFile divergences(t.fs, t.errors);
    EXPECT_THROW(MAIN(t.ctx, &divergences), platform::ProgramExit);
  }
  const std::string first = t.file("divergencias.csv");
  // Without rows from the first run, the comparisons below would prove nothing.
  ASSERT_NE(first.find("7,CLIENTES.DBF,1,NOME,MARIA SILVA,JOSE,7,conflito\r\n"), std::string::npos);

  // Company 8 now has a table to repair and no longer the one that raised the alert, so the rerun
  // reaches its end and adds rows.
  t.put_file("firma8/CLIENTES.DBF", clientes().dbf);
  ASSERT_TRUE(t.memory.remove("firma8/2008VEND.DBF"));
  type_form(t, 7, 8);
  leave_viewer_after(t, 2);
  DivergenceFile divergences(t.fs, t.errors);
  EXPECT_EQ(MAIN(t.ctx, &divergences), 0);

  const std::string both = t.file("divergencias.csv");
  EXPECT_EQ(both.substr(0, first.size()), first);
  // The search starts where the first run's bytes end, so only an appended row can match.
  EXPECT_NE(both.find("8,CLIENTES.DBF,1,NOME,MARIA SILVA,JOSE,7,conflito\r\n", first.size()),
            std::string::npos);
  // The summary counts this run's three values, not the six the file now holds.
  EXPECT_EQ(divergences.summary(),
            "campofix: 3 valores n\xC3\xA3o mantidos em 1 tabela; ver divergencias.csv");
}

// Values the file lacks (here: it could not be made, Default) are said in the run log too.
TEST(MainTest, TheRunLogSaysHowManyValuesDivergenciasCsvLacks) {
  test_support::TestContext t;
  t.memory.add_directory("divergencias.csv");  // in the way: the file cannot be made
  t.put_file("firma7/CLIENTES.DBF", clientes().dbf);
  type_form(t, 7, 7);
  t.terminal.type('D', 101);  // Default in the alert on divergencias.csv
  leave_viewer_after(t, 1);
  DivergenceFile divergences(t.fs, t.errors);

  EXPECT_EQ(MAIN(t.ctx, &divergences), 0);

  const std::string log = t.file("converte.txt");
  const std::string line = "\r\nArquivo divergencias.csv incompleto, faltam          3 valores";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  // The line carries its break in front and none behind, so it and the end mark are the log's last
  // bytes: nothing is logged after it.
  EXPECT_EQ(log.substr(log.size() - line.size() - 1), line + kEndMark);
  EXPECT_EQ(divergences.summary(),
            "campofix: 3 valores n\xC3\xA3o mantidos em 1 tabela; divergencias.csv est\xC3\xA1"
            " incompleto: faltam 3 valores");
}

// Companies 3 and 5 have no directory and still get a block with zero counts, and none is created
// for them. The log stays in the working directory, so a file of the same name inside firma4 is
// left alone.
TEST(MainTest, EveryCompanyOfTheRangeGetsItsBlockWhenOneDirectoryExists) {
  test_support::TestContext t;
  t.put_file("converte.txt", "\r\nan older, longer run log that the run must empty\x1A");
  t.put_file("firma4/FORNEC.DBF", clean_table());
  t.put_file("firma4/converte.txt", "this company's own file");
  type_form(t, 3, 5);
  leave_viewer_after(t, 3);

  EXPECT_EQ(MAIN(t.ctx), 0);

  const std::vector<std::string> company4 = {
      "Verificando estrutura dos arquivos", "", "Existem     1 arquivos", "", "",
      "Arquivos convertidos          0",    ""};
  EXPECT_EQ(t.file("converte.txt"), as_log_bytes(header(3) + empty_scan() + header(4) + company4 +
                                                 header(5) + empty_scan()) +
                                        kEndMark);
  EXPECT_EQ(t.file("firma4/converte.txt"), "this company's own file");
  EXPECT_EQ(t.memory.kind("firma3"), platform::FileKind::none);
}

// Calls run_and_show with the values set by hand, past the form. From 5 to 3 there is no company
// and no wait, so Esc is due at 1 and the log is a single byte.
TEST(MainTest, AFirstNumberAboveTheLastLeavesALogOfTheEndMarkOnly) {
  test_support::TestContext t;
  RunVars vars;
  vars.VEMPINI = 5;
  vars.VEMPFIM = 3;
  vars.VCONF = "S";
  t.terminal.type(keys::kEsc, 1);

  EXPECT_EQ(run_and_show(t.ctx, vars), 0);

  EXPECT_EQ(t.file("converte.txt"), std::string(1, kEndMark));
  EXPECT_EQ(vars.VARQ, "converte.txt");
  EXPECT_NE(t.terminal.text_row(0).find("Visualiza"), std::string::npos);
  EXPECT_EQ(t.terminal.keys_left(), 0u);
}

TEST(MainTest, QuitInAnAlertEndsTheProgramWithTheErrorLinesAndTheEndMarkInTheLog) {
  test_support::TestContext t;
  t.put_file("firma1/2008VEND.DBF", clean_table());
  type_form(t, 1, 1);
  t.terminal.type('Q', 101);  // in the alert, after the company's wait

  // Caught by hand because the exit status is checked too: 1 for Quit, 0 for Alt+C. FAIL leaves
  // the test if the run ends normally.
  try {
    MAIN(t.ctx);
    FAIL() << "no ProgramExit";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.status, 1);
  }

  const std::string log = t.file("converte.txt");
  const std::string start = as_log_bytes(header(1));
  EXPECT_EQ(log.substr(0, start.size()), start);
  EXPECT_NE(log.find("Illegal characters in alias"), std::string::npos);
  EXPECT_NE(log.find("MAIN"), std::string::npos);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), kEndMark);
  // The closing count is missing because the exit left in the middle of the company.
  EXPECT_EQ(log.find("Arquivos convertidos"), std::string::npos);
  EXPECT_NE(t.file("error.log"), "");
}

TEST(MainTest, AltCDuringTheWaitEndsTheProgramAndTheLog) {
  test_support::TestContext t;
  type_form(t, 1, 9);
  // Due at 50, halfway through the first company's 100 ms wait.
  t.terminal.type(keys::kAltC, 50);

  try {
    MAIN(t.ctx);
    FAIL() << "no ProgramExit";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }

  const std::string log = t.file("converte.txt");
  EXPECT_EQ(log.substr(0, 16), "\r\nCancelled at: ");
  EXPECT_EQ(log.back(), kEndMark);
  // The wait comes before the company's heading, so a cancel during it leaves no block in the log.
  EXPECT_EQ(log.find("Convertendo"), std::string::npos);
}

TEST(MainTest, DefaultAfterACreateErrorRunsWithoutALogAndShowsTheOlderOne) {
  // Answers errors in place of the alert. Declared before the context that points to it, so it is
  // destroyed after it.
  test_support::ScriptedErrors errors;
  errors.answer(test_support::ScriptedErrors::Answer::use_default);
  test_support::TestContext t(test_support::TestContextOptions{.errors = &errors});
  t.put_file("converte.txt", "\r\nolder log\r\n");
  ASSERT_TRUE(t.memory.set_read_only("converte.txt"));
  t.put_file("firma1/FORNEC.DBF", clean_table());
  type_form(t, 1, 1);
  leave_viewer_after(t, 1);

  EXPECT_EQ(MAIN(t.ctx), 0);

  // One error for the whole run: the lines that have no log to go to raise no more.
  ASSERT_EQ(errors.seen().size(), 1u);
  EXPECT_EQ(errors.seen()[0].description, "Create error");
  EXPECT_EQ(t.file("converte.txt"), "\r\nolder log\r\n");
  EXPECT_EQ(t.terminal.text_row(2).substr(2, 9), "older log");
}

// MAIN returns before run_logged, so no log is created and divergencias.csv is not touched.
TEST(MainTest, EscInTheFormEndsWithoutARunLog) {
  test_support::TestContext t;
  t.put_file("divergencias.csv", "an earlier run's rows");
  t.terminal.type(keys::kEsc);
  DivergenceFile divergences(t.fs, t.errors);
  EXPECT_EQ(MAIN(t.ctx, &divergences), 0);
  EXPECT_EQ(t.memory.kind("converte.txt"), platform::FileKind::none);
  EXPECT_EQ(t.file("divergencias.csv"), "an earlier run's rows");  // no confirmed run
}

}  // namespace
}  // namespace campofix::driver
