/*
 * Runs the repair command on a file system in memory and checks its exit status, its report and
 * the bytes it leaves. One test plays the form's run on a second disk and demands an identical
 * tree; others compare named tables with a range, repeat a run, and watch the status line. A table
 * of cases provokes the exit statuses one by one: each case arranges a disk, gives the command
 * words, and names the status and one line that must appear. The fixture's repair method goes
 * through run_command, so the parsing of options is exercised as well.
 */
#include "driver/repair_run.h"

#include <gtest/gtest.h>
#include <algorithm>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/main_procedure.h"
#include "platform/console/keys.h"
#include "platform/program_exit.h"
#include "testing/dbf_builder.h"
#include "testing/file_tree.h"
#include "testing/memory_file_system.h"
#include "testing/shown_paths.h"
#include "testing/test_context.h"
#include "testing/worked_example.h"

namespace campofix::driver {
namespace {

using test_support::as_shown;

using namespace platform::exit_status;

// A table that needs a rebuild. Its two records give the control totals expected further down:
// CODIGO 15 + 16 = 31, VALOR 10.50 + 0.00 = 10.50, 2 records and none deleted. Rebuilding it
// leaves 3 values not kept, a number that the summaries below depend on, so changing a record here
// changes those lines too.
std::string damaged() {
  test_support::DbfBuilder table = test_support::worked_example_fields();
  table.record({"15", "", "SANTOS", "MARIA SILVA", "10.50", "CAMPINAS", "JOSE"});
  table.record({"16", "ANA", "", "", "0.00", "SAO JOSE DOS CAMPOS - SP", ""});
  return table.build().dbf;
}
// The smallest table that needs nothing. After its header come 7 bytes: the deletion flag, the 5
// bytes of field A and the end of file byte. The cases that damage single bytes count on this
// layout.
std::string clean() {
  return test_support::DbfBuilder().field("A", 'C', 5).record({"x"}).build().dbf;
}

// Maps each path to its bytes, so comparing two trees also finds a file that only one of them has.
std::map<std::string, std::string> tree(platform::FileSystem& fs) {
  return test_support::file_tree(fs);
}

// A tree with something of every kind: tables to rebuild (with values not kept), one
// refused for its backup copy, one another program locks, a clean one, a company missing.
void every_kind(platform::MemoryFileSystem& disk) {
  // The earlier log and rows are there so that both runs have to deal with old output in the same
  // way.
  disk.add_file("converte.txt", "an older run log");
  disk.add_file("divergencias.csv", "an earlier run's rows");
  disk.add_file("firma1/CLIENTES.DBF", damaged());
  // Counts among the 3 tables of firma1 but gets no line in the report.
  disk.add_file("firma1/FORNEC.DBF", clean());
  disk.add_file("firma1/PEDIDOS.DBF", damaged());
  disk.add_file("firma2/CLIENTES.DBF", damaged());
  // An older copy under the same name is what makes the table of firma2 a refusal; its content
  // does not have to match.
  disk.add_file("firma2/ok/CLIENTES.DBF", "an older copy");
  disk.add_file("firma4/VENDAS.DBF", damaged());
  disk.add_file("firma4/CONTAS.DBF", damaged());
  // ASSERT_TRUE only compiles in a function that returns void. A failure leaves this function but
  // not the test that called it.
  ASSERT_TRUE(disk.hold_lock("firma4/VENDAS.DBF"));
}

// disk_ lives through a whole test, so a second call of repair finds what the first one left.
class RepairRunTest : public ::testing::Test {
 protected:
  int repair(std::vector<const char*> words, Surroundings surroundings = {}) {
    // The parser expects the program's name as the first word, as in argv.
    words.insert(words.begin(), "campofix");
    // Both streams are emptied first, so that a test which repairs twice reads the second run's
    // text alone.
    out_.str("");
    err_.str("");
    return run_command(parse_options(static_cast<int>(words.size()), words.data()), disk_, clock_,
                       out_, err_, surroundings);
  }

  platform::MemoryFileSystem disk_;
  platform::VirtualClock clock_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(RepairRunTest, LeavesEveryFileAsTheFormsRunOverTheSameRangeDoes) {
  test_support::TestContext form;
  every_kind(form.memory);
  every_kind(disk_);
  // The form's dialogue: first company 1, last company 5, each ended by Enter, and the confirming
  // S.
  for (const char* key : {"1", "\r", "5", "\r", "S"}) form.terminal.type(key[0]);
  form.terminal.type(platform::keys::kEsc, 100 * 5 + 1);
  DivergenceFile divergences(form.fs, form.errors);
  // Asserted, because comparing with a form's run that did not end properly would prove nothing.
  ASSERT_EQ(MAIN(form.ctx, &divergences), kDone);

  // Each bit has its own source: the tables rebuilt in firma1 and firma4, the refusal in firma2,
  // and the locked VENDAS.DBF. The missing firma3 and firma5 add none.
  EXPECT_EQ(repair({"--repair", "--first", "1", "--last", "5", "--yes"}),
            kRepaired | kLeftDamaged | kCouldNotLook);

  const std::map<std::string, std::string> formed = tree(form.memory);
  const std::map<std::string, std::string> unattended = tree(disk_);
  // The log and the rows are compared on their own first, so that a difference in them is reported
  // for that file and not somewhere in the whole map.
  EXPECT_EQ(unattended.at("converte.txt"), formed.at("converte.txt"));
  EXPECT_EQ(unattended.at("divergencias.csv"), formed.at("divergencias.csv"));
  // Covers the rest: rebuilt tables, backup copies, and that neither run leaves a file the other
  // does not.
  EXPECT_EQ(unattended, formed);
  EXPECT_EQ(err_.str(), "");
  // The total can be followed from the lines: 3 + 1 + 2 = 6 tables, of which 3 are rebuilt, 1 is
  // refused, 1 is passed over, and the clean FORNEC.DBF is the sixth. Missing companies are not
  // counted as directories. CONTAS stands before VENDAS although it was added after it. The
  // summary comes from the form's own DivergenceFile, so both runs must word it alike.
  EXPECT_EQ(
      out_.str(),
      as_shown(
          "firma1: 3 tabelas\n"
          "firma1/CLIENTES.DBF: reconstru\u00edda\n"
          "firma1/CLIENTES.DBF: totais de controle: registros 2, apagados 0; CODIGO 31;"
          " VALOR 10.50\n"
          "firma1/PEDIDOS.DBF: reconstru\u00edda\n"
          "firma1/PEDIDOS.DBF: totais de controle: registros 2, apagados 0; CODIGO 31;"
          " VALOR 10.50\n"
          "firma2: 1 tabela\n"
          "firma2/CLIENTES.DBF: recusada, c\u00f3pia j\u00e1 existe em ok\n"
          "firma3: n\u00e3o existe\n"
          "firma4: 2 tabelas\n"
          "firma4/CONTAS.DBF: reconstru\u00edda\n"
          "firma4/CONTAS.DBF: totais de controle: registros 2, apagados 0; CODIGO 31;"
          " VALOR 10.50\n"
          "firma4/VENDAS.DBF: ignorada, em uso por outro programa\n"
          "firma5: n\u00e3o existe\n" +
          divergences.summary() +
          "\n"
          "Total: 3 diret\u00f3rios, 6 tabelas, 3 reconstru\u00eddas, 1 recusada, 1 ignorada\n"));
}

// A table named by path gets the very rebuild and backup copy its company's run gives it; one
// in the working directory is not passed over for the run's own lock there.
TEST_F(RepairRunTest, ANamedTableIsRepairedAsItsCompanysRunRepairsIt) {
  // A disk of its own for the run by range, so that its result can serve as the model for the
  // named table.
  platform::MemoryFileSystem by_range;
  by_range.add_file("firma1/CLIENTES.DBF", damaged());
  disk_.add_file("firma1/CLIENTES.DBF", damaged());
  // The same bytes in the working directory, which the run itself has locked.
  disk_.add_file("CLIENTES.DBF", damaged());
  // Damaged but not named below, so it must stay as it is.
  disk_.add_file("firma1/PEDIDOS.DBF", damaged());
  std::ostringstream out, err;
  const char* range[] = {"campofix", "--repair", "--first", "1", "--last", "1", "--yes"};
  // The 7 counts the program's name along with its six words.
  ASSERT_EQ(run_command(parse_options(7, range), by_range, clock_, out, err), kRepaired);

  // The two existing tables give kRepaired and the missing one kLeftDamaged, since a refused path
  // counts as a refusal. Its line comes before those of the companies. In the text expected below,
  // each directory counts 1 table although firma1 holds two, and the 6 values not kept are 3 from
  // each rebuilt table.
  EXPECT_EQ(repair({"--repair", "--yes", "firma1/CLIENTES.DBF", "CLIENTES.DBF", "firma1/NADA.DBF"}),
            kRepaired | kLeftDamaged);
  const std::map<std::string, std::string> ranged = tree(by_range);
  const std::map<std::string, std::string> named = tree(disk_);
  // The rebuilt table and its backup copy both have to match those of the run by range.
  for (const char* path : {"firma1/CLIENTES.DBF", "firma1/ok/CLIENTES.DBF"}) {
    EXPECT_EQ(named.at(path), ranged.at(path)) << path;
  }
  // The same damaged bytes went in, so the directory must make no difference to the rebuilt bytes.
  EXPECT_EQ(named.at("CLIENTES.DBF"), ranged.at("firma1/CLIENTES.DBF"));
  // The copy holds the table as it was before the rebuild.
  EXPECT_EQ(named.at("ok/CLIENTES.DBF"), damaged());
  // The neighbour that was not named is neither rebuilt nor, as the next check shows, copied.
  EXPECT_EQ(named.at("firma1/PEDIDOS.DBF"), damaged());
  EXPECT_EQ(named.count("firma1/ok/PEDIDOS.DBF"), 0u);
  // The path refused is shown as it was given.
  EXPECT_EQ(
      out_.str(),
      "firma1/NADA.DBF: n\u00e3o existe, recusada\n" +
          as_shown("firma1: 1 tabela\n"
                   "firma1/CLIENTES.DBF: reconstru\u00edda\n"
                   "firma1/CLIENTES.DBF: totais de controle: registros 2, apagados 0; CODIGO 31;"
                   " VALOR 10.50\n"
                   ".: 1 tabela\n"
                   "./CLIENTES.DBF: reconstru\u00edda\n"
                   "./CLIENTES.DBF: totais de controle: registros 2, apagados 0; CODIGO 31;"
                   " VALOR 10.50\n" +
                   std::string("campofix: ") +
                   "6 valores n\u00e3o mantidos em 2 tabelas; ver divergencias.csv\n"
                   "Total: 2 diret\u00f3rios, 2 tabelas, 2 reconstru\u00eddas, 1 recusada, 0 "
                   "ignoradas\n"));
  EXPECT_NE(named.at("converte.txt")
                .find(" Arquivo firma1/NADA.DBF n\xC6o existe, convers\xC6o n\xC6o executada"),
            std::string::npos);
  // The line break in front ties the match to the start of a row, where the directory and the
  // table stand. The working directory appears as "." in the next check.
  EXPECT_NE(named.at("divergencias.csv").find("\r\nfirma1,CLIENTES.DBF,"), std::string::npos);
  EXPECT_NE(named.at("divergencias.csv").find("\r\n.,CLIENTES.DBF,"), std::string::npos);
}

// The first run leaves a copy in ok. The second must not refuse the table on its account, because
// a table that needs nothing has no use for a new copy.
TEST_F(RepairRunTest, ASecondRunOverARepairedTreeHasNothingToDo) {
  disk_.add_file("firma1/CLIENTES.DBF", damaged());
  disk_.add_file("firma1/FORNEC.DBF", clean());
  // Asserted, as the rest has meaning only if there was something to repair and it was repaired.
  ASSERT_EQ(repair({"--repair", "--first", "1", "--last", "1", "--yes"}), kRepaired);
  const std::map<std::string, std::string> repaired = tree(disk_);

  EXPECT_EQ(repair({"--repair", "--first", "1", "--last", "1", "--yes"}), kNothingToDo);
  EXPECT_EQ(
      out_.str(),
      as_shown(
          "firma1: 2 tabelas\n"
          "Total: 1 diret\u00f3rio, 2 tabelas, 0 reconstru\u00eddas, 0 recusadas, 0 ignoradas\n"));
  // The tables and their copies as the first run left them; the run log is the new run's,
  // and a confirmed run removes the divergencias.csv of an earlier one, as the form's does.
  std::map<std::string, std::string> again = tree(disk_);
  // A copy, because the two files are erased from both maps and repaired is const.
  std::map<std::string, std::string> before = repaired;
  for (auto* files : {&again, &before}) {
    // Erasing by key does nothing when the key is absent, so the missing divergencias.csv of the
    // second run does no harm.
    files->erase("converte.txt");
    files->erase("divergencias.csv");
  }
  EXPECT_EQ(again, before);
}

// Each status alone, from a tree that provokes that one and no other.
struct StatusCase {
  // Becomes part of the test's name, so it must be unique and made of letters and digits.
  std::string name;
  // Runs before the tree is recorded, so what it puts on the disk counts as the state before the
  // repair.
  std::function<void(platform::MemoryFileSystem&)> arrange;
  std::vector<const char*> words;
  bool stop = false;  // a stop asked for before the first company
  // Compared for equality and not bit by bit: a case that sets an additional bit fails.
  int status;
  std::string out_line;  // a line of stdout, or of stderr when stdout is to stay empty
};

// Takes disk_ and repair from the fixture and adds the parameter; googletest makes a new object
// for each case, so no disk is shared between them.
class RepairStatusTest : public RepairRunTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(RepairStatusTest, IsProvokedAlone) {
  const StatusCase& c = GetParam();
  c.arrange(disk_);
  // Needed for the usage errors, which must leave the tree exactly like this.
  const std::map<std::string, std::string> before = tree(disk_);
  Surroundings surroundings;
  if (c.stop) {
    // Answers yes from the first question on, so the run stops before it reaches any company. The
    // 15 returns in the expected line as the signal's number.
    surroundings.stop_requested = [] { return true; };
    surroundings.stop_signal = [] { return 15; };
  }
  std::vector<const char*> words = c.words;
  // repair inserts the program's name into its own copy of the words, so the case stays unchanged.
  EXPECT_EQ(repair(words, surroundings), c.status);
  // A usage error speaks on standard error, and the other statuses are read from the report.
  const std::string said = c.status == kUsage ? err_.str() : out_.str();
  // A path refused is shown as it was given, as is the word of a usage error; the others
  // as the host shows paths.
  const bool as_given = c.status == kUsage || c.out_line.ends_with(", recusada");
  EXPECT_NE(said.find((as_given ? c.out_line : as_shown(c.out_line)) + "\n"), std::string::npos)
      << said;
  // A command that is turned away must leave standard output empty, so that nobody reads it as a
  // report.
  if (c.status == kUsage) {
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(tree(disk_), before);  // touched nothing
  }
}

// One company only, firma1, so that no other can add a bit to the status.
const std::vector<const char*> kRange = {"--repair", "--first", "1", "--last", "1", "--yes"};

INSTANTIATE_TEST_SUITE_P(Cases, RepairStatusTest,
                         ::
                             testing::
                                 Values(StatusCase{"NothingToDo",
                                                   [](platform::MemoryFileSystem& d) {
                                                     // A clean table gets no line of its own, so the line
                                                     // looked for is the company's.
                                                     d.add_file("firma1/TAB.DBF", clean());
                                                   },
                                                   kRange, false, kNothingToDo, "firma1: 1 tabela"},
                                        StatusCase{"Repaired",
                                                   [](platform::MemoryFileSystem& d) {
                                                     // The file is named TAB.DBF in nearly all cases;
                                                     // what differs is its bytes and its surroundings.
                                                     d.add_file("firma1/TAB.DBF", damaged());
                                                   },
                                                   kRange, false, kRepaired,
                                                   "firma1/TAB.DBF: reconstru\u00edda"},
                                        StatusCase{"LeftDamaged",
                                                   [](platform::MemoryFileSystem& d) {
                                                     d.add_file("firma1/TAB.DBF", damaged());
                                                     // Any file under the copy's name is enough for the
                                                     // refusal, whatever is in it.
                                                     d.add_file("firma1/ok/TAB.DBF", "older");
                                                   },
                                                   kRange, false, kLeftDamaged,
                                                   "firma1/TAB.DBF: recusada, c\u00f3pia j\u00e1 "
                                                   "existe em ok"},
                                        StatusCase{"LeftDamagedOkNoDirectory",
                                                   [](platform::MemoryFileSystem& d) {
                                                     d.add_file("firma1/TAB.DBF", damaged());
                                                     // ok is a file here, so there is no place in which a
                                                     // copy could be made.
                                                     d.add_file("firma1/ok", "a file");
                                                   },
                                                   kRange, false, kLeftDamaged,
                                                   "firma1/TAB.DBF: recusada, nome do "
                                                   "diret\u00f3rio de c\u00f3pias ocupado por "
                                                   "algo que n\u00e3o \u00e9 diret\u00f3rio"},
                                        StatusCase{"LeftDamagedCopyNameADirectory",
                                                   [](platform::MemoryFileSystem& d) {
                                                     d.add_file("firma1/TAB.DBF", damaged());
                                                     // Here ok is a directory, but the name the copy
                                                     // would take inside it belongs to another directory.
                                                     // The words differ from those for an existing copy,
                                                     // which would suggest that a backup is there.
                                                     d.add_directory("firma1/ok/TAB.DBF");
                                                   },
                                                   kRange, false, kLeftDamaged,
                                                   "firma1/TAB.DBF: recusada, nome da c\u00f3pia "
                                                   "ocupado por um diret\u00f3rio"},
                                        StatusCase{"LeftDamagedMemoInTwoLetterCases",
                                                   [](platform::MemoryFileSystem& d) {
                                                     // Two memo fields whose names differ only in letter
                                                     // case, on a table that has its memo file in both
                                                     // letter cases. The run has to refuse, as it cannot
                                                     // choose between the two files.
                                                     const test_support::DbfImage memo =
                                                         test_support::DbfBuilder()
                                                             .field("OBS", 'M', 10)
                                                             .field("obs", 'M', 10)
                                                             .record({"a", "b"})
                                                             .build();
                                                     d.add_file("firma1/TAB.DBF", memo.dbf);
                                                     d.add_file("firma1/TAB.DBT", memo.dbt);
                                                     // The second spelling of the same memo file; without
                                                     // it there would be a single file to work with and
                                                     // no ground for this refusal.
                                                     d.add_file("firma1/tab.dbt", memo.dbt);
                                                   },
                                                   kRange, false, kLeftDamaged,
                                                   "firma1/TAB.DBF: recusada, arquivo de memo em "
                                                   "mai\u00fasculas e em "
                                                   "min\u00fasculas"},
                                        StatusCase{
                                            "PassedOverTable",
                                            [](platform::MemoryFileSystem& d) {
                                              d.add_file("firma1/TAB.DBF", damaged());
                                              // Held open, where every_kind uses a lock. Both end
                                              // in the same words, in use by another program.
                                              ASSERT_TRUE(d.hold_open("firma1/TAB.DBF"));
                                            },
                                            kRange, false, kCouldNotLook,
                                            "firma1/TAB.DBF: ignorada, em uso por outro programa"},
                                        StatusCase{"PassedOverCompany",
                                                   [](platform::MemoryFileSystem& d) {
                                                     d.add_file("firma1/TAB.DBF", damaged());
                                                     // The lock is on the directory, so the company as a
                                                     // whole is passed over and the line names firma1,
                                                     // not the table.
                                                     ASSERT_TRUE(d.hold_lock("firma1"));
                                                   },
                                                   kRange, false, kCouldNotLook,
                                                   "firma1: ignorado, em uso por outra "
                                                   "execu\u00e7\u00e3o"},
                                        StatusCase{"AnAlertAnsweredByDefault",
                                                   [](platform::MemoryFileSystem& d) {
                                                     // The name begins with a digit, which the engine
                                                     // does not accept as an alias. The alert is answered
                                                     // with Default and the table is passed over. In the
                                                     // expected line "alerta:" stands once, right after
                                                     // "ignorada", which shows that the repeated word was
                                                     // cut.
                                                     d.add_file("firma1/2008VEND.DBF", damaged());
                                                   },
                                                   kRange, false, kCouldNotLook,
                                                   "firma1/2008VEND.DBF: ignorada, alerta: Error "
                                                   "DBF/1010  Illegal characters in "
                                                   "alias: 2008VEND; resposta: Default"},
                                        // without repeated names: the count mended, or damage only
                                        // a person can mend
                                        StatusCase{"HeaderMended",
                                                   [](platform::MemoryFileSystem& d) {
                                                     std::string bytes = clean();
                                                     // Byte 4 is the lowest byte of the record count in a
                                                     // DBF header. It now claims 3 records where the file
                                                     // holds 1, hence "de 3 para 1" in the line.
                                                     bytes[4] = 3;
                                                     d.add_file("firma1/TAB.DBF", bytes);
                                                   },
                                                   kRange, false, kRepaired,
                                                   "firma1/TAB.DBF: cabe\u00e7alho reparado "
                                                   "(contagem de 3 para 1)"},
                                        StatusCase{"HeaderMendedTailCut",
                                                   [](platform::MemoryFileSystem& d) {
                                                     std::string bytes = clean();
                                                     // The end of file byte becomes a blank and two
                                                     // letters follow it, so 3 bytes lie behind the last
                                                     // record. All 3 are cut and a new end byte is
                                                     // written. The count was right, so the line says
                                                     // nothing of it.
                                                     bytes.back() = ' ';
                                                     bytes += "ab";
                                                     d.add_file("firma1/TAB.DBF", bytes);
                                                   },
                                                   kRange, false, kRepaired,
                                                   "firma1/TAB.DBF: cabe\u00e7alho reparado (3 "
                                                   "bytes cortados, byte de fim de "
                                                   "arquivo gravado); o que foi cortado est\u00e1 "
                                                   "em divergencias.csv e na "
                                                   "c\u00f3pia em ok"},
                                        StatusCase{
                                            "HeaderLeftDamaged",
                                            [](platform::MemoryFileSystem& d) {
                                              std::string bytes = clean();
                                              // A version byte that announces a memo file, on a
                                              // table without a memo field. The header contradicts
                                              // itself, and the run refuses instead of choosing a
                                              // reading.
                                              bytes[0] = '\x83';
                                              d.add_file("firma1/TAB.DBF", bytes);
                                            },
                                            kRange, false, kLeftDamaged,
                                            "firma1/TAB.DBF: recusada, cabe\u00e7alho danificado"},
                                        StatusCase{
                                            "RecordsLeftDamaged",
                                            [](platform::MemoryFileSystem& d) {
                                              std::string bytes = clean();
                                              // Counted from the end: 1 end of file byte, 5 bytes
                                              // of field A, and the flag as the seventh. A zero is
                                              // neither the blank of a live record nor the
                                              // asterisk of a deleted one.
                                              bytes[bytes.size() - 7] =
                                                  '\0';  // the record's deletion flag
                                              d.add_file("firma1/TAB.DBF", bytes);
                                            },
                                            kRange, false, kLeftDamaged,
                                            "firma1/TAB.DBF: recusada, registros danificados"},
                                        StatusCase{"OtherFormatNeedsNothing",
                                                   [](platform::MemoryFileSystem& d) {
                                                     std::string bytes = damaged();
                                                     // The table still has what makes damaged() need a
                                                     // rebuild, but a version byte of another format
                                                     // comes first: the table is left alone and adds no
                                                     // bit to the status.
                                                     bytes[0] = '\x8B';
                                                     d.add_file("firma1/TAB.DBF", bytes);
                                                   },
                                                   kRange, false, kNothingToDo,
                                                   "firma1/TAB.DBF: de outro formato (vers\u00e3o "
                                                   "0x8B), deixada como est\u00e1"},
                                        // the run log lacks lines: the repair's record is not whole
                                        StatusCase{"RunLogNotWritten",
                                                   [](platform::MemoryFileSystem& d) {
                                                     // Clean on purpose, so that kCouldNotLook can only
                                                     // come from the run log.
                                                     d.add_file("firma1/TAB.DBF", clean());
                                                     d.add_file("converte.txt", "an older run log");
                                                     // Read-only, so that creating the log anew fails.
                                                     // The alert belongs to the run and not to a company,
                                                     // so its line has no directory in front.
                                                     ASSERT_TRUE(d.set_read_only("converte.txt"));
                                                   },
                                                   kRange, false, kCouldNotLook,
                                                   "alerta: Error FILE/1004  Create error: "
                                                   "converte.txt; resposta: Default"},
                                        // so does the audit of the values not kept, beside the 1 of
                                        // the table rebuilt
                                        StatusCase{"DivergenceFileNotMade",
                                                   [](platform::MemoryFileSystem& d) {
                                                     // Gives 3 values not kept, and with no file to take
                                                     // them the summary says that all 3 are lacking.
                                                     d.add_file("firma1/TAB.DBF", damaged());
                                                     // A directory occupies the name of the file. The
                                                     // table is rebuilt all the same, which is why both
                                                     // bits are expected.
                                                     d.add_directory("divergencias.csv");
                                                   },
                                                   kRange, false, kRepaired | kCouldNotLook,
                                                   "campofix: 3 valores n\u00e3o mantidos em 1 "
                                                   "tabela; divergencias.csv est\u00e1 "
                                                   "incompleto: faltam 3 valores"},
                                        StatusCase{"Interrupted",
                                                   [](platform::MemoryFileSystem& d) {
                                                     // Would be rebuilt if the run got to it. The status
                                                     // without kRepaired shows that the stop came first.
                                                     d.add_file("firma1/TAB.DBF", damaged());
                                                   },
                                                   kRange, true, kInterrupted,
                                                   "Interrompido pelo sinal 15 antes de firma1: as "
                                                   "empresas seguintes n\u00e3o "
                                                   "foram tocadas."},
                                        StatusCase{"UsageWithoutYes",
                                                   [](platform::MemoryFileSystem& d) {
                                                     // There is something to repair, so the unchanged
                                                     // tree shows that the missing --yes alone held the
                                                     // run back.
                                                     d.add_file("firma1/TAB.DBF", damaged());
                                                   },
                                                   {"--repair", "--first", "1", "--last", "1"},
                                                   false,
                                                   kUsage,
                                                   "campofix: --repair altera as tabelas e s\u00f3 "
                                                   "come\u00e7a com --yes (veja antes "
                                                   "o que faria: --check)"},
                                        StatusCase{"UsageAnotherRunHere",
                                                   [](platform::MemoryFileSystem& d) {
                                                     d.add_file("firma1/TAB.DBF", damaged());
                                                     // The working directory's lock is the run lock, so
                                                     // this acts as another run in the same place. The
                                                     // answer is a usage error and not kCouldNotLook, as
                                                     // no work was begun.
                                                     ASSERT_TRUE(d.hold_lock("."));
                                                   },
                                                   kRange, false, kUsage,
                                                   "campofix: outra execu\u00e7\u00e3o do campofix "
                                                   "j\u00e1 trabalha neste "
                                                   "diret\u00f3rio"},
                                        // a table named by path, in a directory that is no
                                        // company's: the same statuses
                                        StatusCase{"NamedRepaired",
                                                   [](platform::MemoryFileSystem& d) {
                                                     // The directory has no company's name, so the table
                                                     // can be reached only through its path.
                                                     d.add_file("dados/TAB.DBF", damaged());
                                                   },
                                                   {"--repair", "--yes", "dados/TAB.DBF"},
                                                   false,
                                                   kRepaired,
                                                   "dados/TAB.DBF: reconstru\u00edda"},
                                        StatusCase{"NamedMissing",
                                                   [](platform::MemoryFileSystem& d) {
                                                     // The directory exists and holds another table; only
                                                     // the name asked for is missing.
                                                     d.add_file("dados/TAB.DBF", damaged());
                                                   },
                                                   {"--repair", "--yes", "dados/NADA.DBF"},
                                                   false,
                                                   kLeftDamaged,
                                                   "dados/NADA.DBF: n\u00e3o existe, recusada"},
                                        StatusCase{
                                            "NamedDirectoryInUse",
                                            [](platform::MemoryFileSystem& d) {
                                              d.add_file("dados/TAB.DBF", damaged());
                                              // The lock on a named table's directory is respected
                                              // like that of a company, and the line is the
                                              // directory's too.
                                              ASSERT_TRUE(d.hold_lock("dados"));
                                            },
                                            {"--repair", "--yes", "dados/TAB.DBF"},
                                            false,
                                            kCouldNotLook,
                                            "dados: ignorado, em uso por outra execu\u00e7\u00e3o"},
                                        StatusCase{"NamedInterrupted",
                                                   [](platform::MemoryFileSystem& d) {
                                                     // The words about the stop name the directory of the
                                                     // first table, since there is no company to name.
                                                     d.add_file("dados/TAB.DBF", damaged());
                                                   },
                                                   {"--repair", "--yes", "dados/TAB.DBF"},
                                                   true,
                                                   kInterrupted,
                                                   "Interrompido pelo sinal 15 antes de dados: as "
                                                   "empresas seguintes n\u00e3o "
                                                   "foram tocadas."},
                                        StatusCase{
                                            "NamedUsageWithRange",
                                            [](platform::MemoryFileSystem& d) {
                                              // A path and a range exclude each other even when
                                              // the table exists; the message quotes the path as
                                              // it was typed.
                                              d.add_file("dados/TAB.DBF", damaged());
                                            },
                                            {"--repair", "--yes", "--first", "1", "dados/TAB.DBF"},
                                            false,
                                            kUsage,
                                            "campofix: uma tabela nomeada n\u00e3o vai com --first "
                                            "nem --last: "
                                            "'dados/TAB.DBF'"}),
                         [](const ::testing::TestParamInfo<StatusCase>& c) {
                           // Replaces the running number that googletest would use, so that a
                           // failure shows which case it was.
                           return c.param.name;
                         });

// Where someone watches, the company being worked shows on a line of its own that is taken
// away before each line of the report: the company is never shown twice on one terminal.
TEST_F(RepairRunTest, ShowsTheCompanyBeingWorkedWhereSomeoneWatchesAndNeverTwice) {
  // Only firma2 exists. The missing firma1 and firma3 must show on the status line just the same
  // while they are being dealt with.
  disk_.add_file("firma2/TAB.DBF", clean());
  std::ostringstream watched;
  // Writes to a stream apart from out_, so the two kinds of output can be checked separately.
  // surroundings keeps only a pointer to it.
  platform::StreamStatusLine line(watched);
  Surroundings surroundings;
  surroundings.status_line = &line;
  EXPECT_EQ(repair({"--repair", "--first", "1", "--last", "3", "--yes"}, surroundings),
            kNothingToDo);
  // Back to the start of the line, six blanks over the six letters of "firma1", and back again.
  // With fewer blanks the end of the name would stay on the screen.
  const std::string gone = "\r      \r";
  // Each name appears once and is wiped before the next one. After the last wipe nothing remains.
  EXPECT_EQ(watched.str(), "\rfirma1" + gone + "\rfirma2" + gone + "\rfirma3" + gone);
  // The report itself must hold no carriage return, or a redirected report would contain traces of
  // the status line.
  EXPECT_EQ(out_.str().find('\r'), std::string::npos);
}

}  // namespace
}  // namespace campofix::driver
