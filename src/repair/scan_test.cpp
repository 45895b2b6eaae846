/*
 * Runs CHECASTRU over company directories held in a memory file system and checks its run log and
 * the files it leaves, makes or removes. A test puts tables into the context, sets up locks, open
 * handles or an alert answer, runs the scan and then searches the log. Tables from clientes() have
 * repeated field names and so are candidates for conversion, while those from clean_table() are
 * only read. The parameterized suites vary the pattern of repeated names and the file names that
 * make illegal aliases.
 */
#include "repair/scan.h"

#include <gtest/gtest.h>

#include "platform/errors/engine_error.h"
#include "platform/program_exit.h"
#include "testing/captured_log.h"
#include "testing/case_names.h"
#include "testing/repair_fixture.h"
#include "testing/scripted_errors.h"

namespace campofix::repair {
namespace {

using test_support::as_log_bytes;
using test_support::DbfBuilder;

// Enters the company directory before each test body, since the scan expects the engine's paths to
// point there already. GoogleTest builds a new fixture for each test, so no tables or log text
// carry over.
class ScanTest : public testing::Test {
 protected:
  ScanTest() { enter_company(t); }
  test_support::TestContext t;
};

TEST_F(ScanTest, WritesTheWorkedExampleLinesByteForByte) {
  put_table(t, "CLIENTES.DBF", clientes().record({"15", "", "SANTOS", "MARIA SILVA"}).build());
  put_table(t, "PRODUTOS.DBF", clean_table().build());
  put_table(t, "VENDAS.DBF", clean_table().build());

  CHECASTRU(t.ctx, kVdir);

  EXPECT_EQ(t.log.bytes(), as_log_bytes(test_support::worked_example_scan_lines()));
  // A normal return must leave the call chain empty, or a later alert would list frames that have
  // already ended.
  EXPECT_TRUE(t.chain.frames().empty());
}

TEST_F(ScanTest, MissingOrEmptyDirectoryCountsNothing) {
  // Zero tables still give the heading and both count lines. The same bytes are expected twice,
  // first with no company directory and then with an empty one.
  const std::string expected =
      as_log_bytes({"Verificando estrutura dos arquivos", "", "Existem     0 arquivos", "", "",
                    "Arquivos convertidos          0", ""});
  CHECASTRU(t.ctx, kVdir);
  EXPECT_EQ(t.log.bytes(), expected);

  // Without this the second comparison would see the output of both scans.
  t.log.clear();
  t.memory.add_directory(kCompany);
  CHECASTRU(t.ctx, kVdir);
  EXPECT_EQ(t.log.bytes(), expected);
}

TEST_F(ScanTest, ReportsTheFileNameAsStoredOnDisk) {
  put_table(t, "clientes.dbf", clientes().build());
  CHECASTRU(t.ctx, kVdir);
  EXPECT_NE(t.log.bytes().find("\r\nArquivo:clientes.dbf\r\n"), std::string::npos);
  // The backup copy keeps the lower-case spelling too.
  EXPECT_FALSE(t.file("firma7/ok/clientes.dbf").empty());
}

// Of the four entries only LIMPA.DBF is counted: the dot file, the directory named like a table
// and the table inside ok are left out. Two of those are tables with repeated names, so the zero
// conversions also show that neither was taken up.
TEST_F(ScanTest, ListsOnlyPlainVisibleTablesOfTheDirectoryItself) {
  put_table(t, "LIMPA.DBF", clean_table().build());
  put_table(t, ".HIDDEN.DBF", clientes().build());
  t.memory.add_directory("firma7/SUB.DBF");
  put_table(t, "ok/OLD.DBF", clientes().build());
  CHECASTRU(t.ctx, kVdir);
  EXPECT_NE(t.log.bytes().find("Existem     1 arquivos"), std::string::npos);
  EXPECT_NE(t.log.bytes().find("Arquivos convertidos          0"), std::string::npos);
}

// One pattern of field names and what the log must say about it. Both lists run in field order,
// and duplicated has an entry for each copy, the first one included.
struct DuplicateShape {
  const char* what;
  std::vector<const char*> names;
  const char* counts;  // the tail of the structure line
  std::vector<std::string> duplicated;
};

class ScanShapeTest : public ScanTest, public testing::WithParamInterface<DuplicateShape> {};

// Duplicados is half the rows that share a name, rounded down, not the number of fields dropped.
// X, A, X, X has three such rows, so 3 / 2 = 1, although the structure shrinks from 4 fields to 2.
// Four X fields give 4 / 2 = 2 with one field left.
TEST_P(ScanShapeTest, ReportsHalfTheDuplicatedRowsAndEveryCopy) {
  DbfBuilder b;
  for (const char* name : GetParam().names) b.field(name, 'C', 3);
  put_table(t, "T.DBF", b.build());
  CHECASTRU(t.ctx, kVdir);
  std::string lines = std::string("\r\nCampos da Strutura -> Antiga=") + GetParam().counts;
  for (const std::string& name : GetParam().duplicated) lines += "\r\nCampo Duplicado " + name;
  // The blank line at the end closes the match, so an extra Campo Duplicado line after the
  // expected ones fails the test.
  EXPECT_NE(t.log.bytes().find(lines + "\r\n\r\n"), std::string::npos) << t.log.bytes();
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ScanShapeTest,
    testing::Values(DuplicateShape{"ThreeCopies",
                                   {"X", "A", "X", "X"},
                                   "         4 Nova=         2 Duplicados=         1",
                                   {"X", "X", "X"}},
                    DuplicateShape{"FourCopies",
                                   {"X", "X", "X", "X"},
                                   "         4 Nova=         1 Duplicados=         2",
                                   {"X", "X", "X", "X"}},
                    DuplicateShape{"TwoNamesTwice",
                                   {"X", "Y", "Y", "X"},
                                   "         4 Nova=         2 Duplicados=         2",
                                   {"X", "Y", "Y", "X"}}),
    [](const auto& c) { return std::string(c.param.what); });

// Not built on ScanTest, because each case needs a context made with its own scripted error
// handler.
class ScanAliasTest : public testing::TestWithParam<const char*> {};

// A leading digit or a hyphen in the file name gives an illegal alias and raises one alert. The
// table still counts in Existem but gets no Arquivo line, and the line for ZETA.DBF shows that the
// scan went on to the next table.
TEST_P(ScanAliasTest, BadAliasAlertsWithQuitAndDefaultAndDefaultPassesOver) {
  // Declared before the context that is given its address, so it is destroyed after it.
  test_support::ScriptedErrors errors;
  test_support::TestContext t({.errors = &errors});
  enter_company(t);
  put_table(t, GetParam(), clientes().build());
  put_table(t, "ZETA.DBF", clientes().build());

  CHECASTRU(t.ctx, kVdir);

  // Asserted rather than expected, as the checks below index the first error.
  ASSERT_EQ(errors.seen().size(), 1u);
  EXPECT_EQ(errors.seen()[0].sub_code, platform::kIllegalAlias);
  EXPECT_FALSE(errors.seen()[0].can_retry);
  EXPECT_TRUE(errors.seen()[0].can_default);
  EXPECT_NE(t.log.bytes().find("Existem     2 arquivos"), std::string::npos);
  EXPECT_EQ(t.log.bytes().find(std::string("Arquivo:") + GetParam()), std::string::npos);
  EXPECT_NE(t.log.bytes().find("Arquivo:ZETA.DBF"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Names, ScanAliasTest, testing::Values("2008VEND.DBF", "CAD-01.DBF"),
                         [](const auto& c) { return test_support::case_name(c.index, c.param); });

TEST_F(ScanTest, QuitInAnAlertEndsTheScanWithCalledFromLines) {
  put_table(t, "CAD-01.DBF", clientes().build());
  // Queued before the scan starts, so the alert finds its answer waiting.
  t.terminal.type('Q');
  try {
    CHECASTRU(t.ctx, kVdir);
    FAIL() << "the scan went on after Quit";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.status, 1);
  }
  const std::string& log = t.log.bytes();
  EXPECT_NE(log.find("Called from "), std::string::npos) << log;
  // The inner search supplies the starting point, so CHECASTRU must appear after the first Called
  // from and not merely somewhere in the log.
  EXPECT_NE(log.find("CHECASTRU", log.find("Called from ")), std::string::npos) << log;
}

TEST_F(ScanTest, TableHeldByAnotherProgramIsPassedOverQuietly) {
  put_table(t, "CLIENTES.DBF", clientes().build());
  ASSERT_TRUE(t.memory.hold_lock("firma7/CLIENTES.DBF"));
  CHECASTRU(t.ctx, kVdir);
  // Matching from the listing count straight to the closing count leaves no room for an Arquivo
  // line or any other text between them.
  EXPECT_NE(t.log.bytes().find("Existem     1 arquivos\r\n\r\n\r\nArquivos convertidos          0"),
            std::string::npos)
      << t.log.bytes();
}

// Only a table the run would convert is looked for among other programs' open files: a
// clean one is read as ever, one to convert is passed over before anything is written.
TEST_F(ScanTest, TableHeldOpenWithoutALockIsPassedOverOnlyWhenItWouldBeConverted) {
  put_table(t, "CLIENTES.DBF", clientes().build());
  put_table(t, "PRODUTOS.DBF", clean_table().build());
  ASSERT_TRUE(t.memory.hold_open("firma7/CLIENTES.DBF"));
  ASSERT_TRUE(t.memory.hold_open("firma7/PRODUTOS.DBF"));
  const platform::MemoryFileSystem before = t.memory.snapshot();
  int mutations = 0;
  // Set after the tables are in place, so only changes made by the scan are counted.
  t.memory.set_after_mutation([&] { ++mutations; });
  CHECASTRU(t.ctx, kVdir);
  EXPECT_NE(t.log.bytes().find("Existem     2 arquivos\r\n\r\n\r\nArquivos convertidos          0"),
            std::string::npos)
      << t.log.bytes();
  EXPECT_EQ(mutations, 0);
  EXPECT_EQ(t.memory.kind("firma7/ok"), platform::FileKind::none);
  EXPECT_EQ(t.memory.contents("firma7/CLIENTES.DBF").value(),
            before.contents("firma7/CLIENTES.DBF").value());

  // With the holder gone the same table is converted, which shows that the open handle alone had
  // held it back.
  ASSERT_TRUE(t.memory.hold_open("firma7/CLIENTES.DBF", platform::Holders::none));
  t.log.clear();
  CHECASTRU(t.ctx, kVdir);
  EXPECT_NE(t.log.bytes().find("Arquivos convertidos          1"), std::string::npos)
      << t.log.bytes();
}

// Where the host cannot tell whether another program holds a table, the run log says so
// before the table's lines, and the table is converted as it would be.
TEST_F(ScanTest, TableWhoseHoldersCannotBeToldIsConvertedWithALineSayingSo) {
  put_table(t, "CLIENTES.DBF", clientes().build());
  put_table(t, "PRODUTOS.DBF", clean_table().build());
  ASSERT_TRUE(t.memory.hold_open("firma7/CLIENTES.DBF", platform::Holders::unknown));
  ASSERT_TRUE(t.memory.hold_open("firma7/PRODUTOS.DBF", platform::Holders::unknown));
  CHECASTRU(t.ctx, kVdir);
  // The accented letters are single bytes, as the log holds them, not UTF-8. A hex escape takes in
  // every hex digit that follows, so a letter from a to f right after one would need a break in
  // the literal.
  const std::string unknown =
      "\r\n Arquivo CLIENTES.DBF: n\xC6o foi poss\xA1vel ver se outro programa o mant\x82m aberto"
      "\r\n";
  const std::string& log = t.log.bytes();
  ASSERT_NE(log.find(unknown), std::string::npos) << log;
  EXPECT_EQ(log.find(unknown), log.rfind(unknown));  // not for the clean table
  EXPECT_LT(log.find(unknown), log.find(" Arquivo convertido")) << log;
  EXPECT_NE(log.find("Arquivos convertidos          1"), std::string::npos) << log;
}

// The leftovers differ in letter case and lie in both the company directory and ok. All three must
// go, although no table here is converted.
TEST_F(ScanTest, RemovesWhatAnInterruptedRunLeft) {
  put_table(t, "~campofix-rebuild.tmp", clean_table().build());
  t.put_file("firma7/~CAMPOFIX-BACKUP.TMP", "part");
  t.put_file("firma7/ok/~campofix-backup.tmp", "part");
  CHECASTRU(t.ctx, kVdir);
  EXPECT_EQ(t.memory.kind("firma7/~campofix-rebuild.tmp"), platform::FileKind::none);
  EXPECT_EQ(t.memory.kind("firma7/~CAMPOFIX-BACKUP.TMP"), platform::FileKind::none);
  EXPECT_EQ(t.memory.kind("firma7/ok/~campofix-backup.tmp"), platform::FileKind::none);
}

}  // namespace
}  // namespace campofix::repair
