/*
 * Builds damaged tables in a memory file system, repairs the whole company directory with
 * CHECASTRU, and compares what is left: the table, its copy under ok, the memo file and the log.
 * Results are read either decoded, through a table dump, or as raw bytes where a decoded value
 * would hide a difference. Tests share the fixture's context, whose constructor has already
 * entered the company; those that script the error handler build a second context and must enter
 * the company there themselves. Tables have to be in place before CHECASTRU runs, since one call
 * does the whole scan.
 */
#include "repair/rebuild.h"

#include <gtest/gtest.h>

#include "platform/errors/engine_error.h"
#include "platform/program_exit.h"
#include "repair/scan.h"
#include "testing/repair_fixture.h"
#include "testing/scripted_errors.h"
#include "testing/table_dump.h"

namespace campofix::repair {
namespace {

using platform::FIELD_DEF;
using platform::STRU;
using platform::Value;
using test_support::DbfBuilder;
using test_support::number;
using test_support::text;

// Text fields come back from a dump at their full width, so expected values need the trailing
// blanks. A string longer than `width` is cut by resize, not refused.
std::string padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

// The deletion flags of a table's records, read from its bytes.
std::string deletion_flags(const std::string& dbf) {
  // Both lengths are stored low byte first. The casts matter where char is signed: a header of
  // four fields is 32 + 32 * 4 + 1 = 161 bytes, and 161 would read as a negative number.
  const std::size_t header = static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9])
                                                                      << 8;
  const std::size_t length =
      static_cast<unsigned char>(dbf[10]) | static_cast<unsigned char>(dbf[11]) << 8;
  std::string flags;
  // The bound stops before the end byte, which is too short to be a record. The record length must
  // be above zero, or the loop would not move on.
  for (std::size_t at = header; at + length <= dbf.size(); at += length) flags += dbf[at];
  return flags;
}

class RebuildTest : public testing::Test {
 protected:
  RebuildTest() { enter_company(t); }
  test_support::TableDump rebuilt(const std::string& name = "CLIENTES.DBF") {
    return test_support::dump_table(t.tables, std::string(kVdir) + name);
  }
  test_support::TestContext t;
};

// NOME has the copies "", "MARIA SILVA" and "JOSE" in the first record, so the second copy wins;
// CIDADE has "SANTOS" and "CAMPINAS", so the first does. In the new structure the unique fields
// CODIGO and VALOR come first and the merged ones follow.
TEST_F(RebuildTest, MergesTheWorkedExampleRecords) {
  const auto image = clientes()
                         .record({"15", "", "SANTOS", "MARIA SILVA", "10.5", "CAMPINAS", "JOSE"})
                         .record({"16", "ANA", "", "X", "1", "ABCDEFGHIJKLMNOPQRSTUVWXY", ""})
                         .build();
  put_table(t, "CLIENTES.DBF", image);

  CHECASTRU(t.ctx, kVdir);

  const auto dump = rebuilt();
  EXPECT_EQ(dump.structure, (STRU{{"CODIGO", "N", 6, 0},
                                  {"VALOR", "N", 12, 2},
                                  {"NOME", "C", 40, 0},
                                  {"CIDADE", "C", 20, 0}}));
  ASSERT_EQ(dump.records.size(), 2u);
  EXPECT_EQ(dump.records[0],
            (std::vector<Value>{number("15"), number("10.5"), text(padded("MARIA SILVA", 40)),
                                text(padded("SANTOS", 20))}));
  // The first CIDADE is blank, so the 25 letters of the second are chosen and then cut to the 20
  // the kept field holds.
  EXPECT_EQ(dump.records[1], (std::vector<Value>{number("16"), number("1"), text(padded("ANA", 40)),
                                                 text("ABCDEFGHIJKLMNOPQRST")}));
  EXPECT_EQ(t.file("firma7/ok/CLIENTES.DBF"), image.dbf);
}

// `what` becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct MergeCase {
  const char* what;
  char type;
  int length;
  int decimals;
  std::vector<std::string> copies;  // the stored texts of the copies, in field order
  Value merged;
};

class MergeTest : public RebuildTest, public testing::WithParamInterface<MergeCase> {};

// The copies are named V, v, V, v in turn, so each case also proves that names differing only in
// letter case count as duplicates. K is unique and therefore lands first in the rebuilt table,
// which puts the merged value at index 1.
TEST_P(MergeTest, TakesTheFirstCopyThatIsNotEmpty) {
  const MergeCase& c = GetParam();
  DbfBuilder b;
  b.field("K", 'N', 3);
  for (std::size_t i = 0; i < c.copies.size(); ++i)
    b.field(i % 2 ? "v" : "V", c.type, c.length, c.decimals);
  std::vector<std::string> record{"1"};
  record.insert(record.end(), c.copies.begin(), c.copies.end());
  put_table(t, "T.DBF", b.record(record).build(), c.type == 'M' ? "T.DBT" : "");

  CHECASTRU(t.ctx, kVdir);

  const auto dump = rebuilt("T.DBF");
  ASSERT_EQ(dump.records.size(), 1u);
  EXPECT_EQ(dump.records[0][1], c.merged);
}

// Longer than one 512-byte memo block and with a line break inside, so a memo cut at either place
// would not compare equal.
const std::string kMemo = std::string(700, 'm') + "\r\nend";

// What counts as empty depends on the type: zero or blank for a number, false or unset for a
// logical, blank for a date or text, and nothing but white space for a memo. When all copies are
// empty the first one stands, as in AllEmpty, where "0" gives 0.
INSTANTIATE_TEST_SUITE_P(
    Copies, MergeTest,
    testing::Values(
        MergeCase{"ZeroNumber", 'N', 5, 1, {"0.0", "2.5"}, number("2.5")},
        MergeCase{"BlankNumber", 'N', 5, 1, {"", "-3"}, number("-3")},
        MergeCase{"FilledNumberKept", 'N', 5, 1, {"4", "2.5"}, number("4")},
        // More decimals than the field's own: as written, not rounded to the definition.
        MergeCase{"NumberKeptAsWritten", 'N', 6, 0, {"2.5", "3"}, number("2.5")},
        MergeCase{"FalseLogical", 'L', 1, 0, {"F", "T"}, test_support::logical(true)},
        MergeCase{"UnsetLogical", 'L', 1, 0, {"?", "y"}, test_support::logical(true)},
        MergeCase{"EmptyDate", 'D', 8, 0, {"", "20240131"}, test_support::date("20240131")},
        MergeCase{"BlankText", 'C', 4, 0, {"", "ab"}, text("ab  ")},
        MergeCase{"FilledTextKept", 'C', 4, 0, {"x", "ab"}, text("x   ")},
        MergeCase{"BlankMemo", 'M', 10, 0, {" \r\n\t", kMemo}, text(kMemo)},
        MergeCase{"AllEmpty", 'N', 5, 1, {"0", "", "0.0"}, number("0")},
        MergeCase{"ThirdCopy", 'C', 4, 0, {"", "", "c3"}, text("c3  ")},
        MergeCase{"FourCopiesFirstFilled", 'C', 4, 0, {"c1", "", "", "c4"}, text("c1  ")},
        MergeCase{"FourCopiesSecondFilled", 'C', 4, 0, {"", "c2", "", "c4"}, text("c2  ")},
        MergeCase{"FourCopiesLastFilled", 'C', 4, 0, {"", "", "", "c4"}, text("c4  ")}),
    [](const auto& c) { return std::string(c.param.what); });

TEST_F(RebuildTest, UniqueFieldsKeepTheirStoredBytes) {
  // An unset logical, a zero date, a number with a plus sign, text with a zero byte: a
  // value round trip would rewrite each of them.
  const std::string odd_text("\xC6\0x ", 4);
  // The explicit length of 4 above keeps the zero byte, which would otherwise end the string at
  // its first character.
  put_table(t, "T.DBF",
            DbfBuilder()
                .field("V", 'C', 3)
                .field("v", 'C', 3)
                .field("ATIVO", 'L', 1)
                .field("DATA", 'D', 8)
                .field("VALOR", 'N', 8, 2)
                .field("NOTA", 'C', 4)
                .record({"", "ab", "?", "00000000", "+1.5", odd_text})
                .build());

  CHECASTRU(t.ctx, kVdir);

  const std::string dbf = t.file("firma7/T.DBF");
  // The header is 32 bytes plus 32 for each of five fields and a closing byte. A record is the
  // deletion mark and 1 + 8 + 8 + 4 + 3 bytes of fields, 25 in all, and the end byte follows. The
  // merged V is last, so "ab " stands after NOTA.
  ASSERT_EQ(dbf.size(), 32 * 6 + 1 + 25 + 1u);
  EXPECT_EQ(dbf.substr(32 * 6 + 1), " ?00000000    +1.5" + odd_text + "ab \x1A");
}

// A reader decodes the text by the code page byte 29 names: the rebuild keeps it. Every
// other byte of the new header is as a new table's.
TEST_F(RebuildTest, KeepsTheCodePageMarkOfTheOriginal) {
  // The bytes are patched before the file is added, so the scan meets the marked header from the
  // start.
  std::string dbf = clientes().record({"1"}).build().dbf;
  dbf[29] = '\x57';
  dbf[30] = '\x11';  // a reserved byte a writer left: not kept
  t.memory.add_file("firma7/CLIENTES.DBF", dbf);
  CHECASTRU(t.ctx, kVdir);
  const std::string rebuilt = t.file("firma7/CLIENTES.DBF");
  EXPECT_EQ(rebuilt[0], '\x03');
  // Bytes 12 to 28 here and 30 to 31 below surround the code page mark, so together the checks
  // reach the end of the 32-byte header.
  EXPECT_EQ(rebuilt.substr(12, 17), std::string(17, '\0'));
  EXPECT_EQ(rebuilt[29], '\x57');
  EXPECT_EQ(rebuilt.substr(30, 2), std::string(2, '\0'));
}

TEST_F(RebuildTest, DeletedRecordsKeepTheirMarks) {
  put_table(t, "CLIENTES.DBF",
            clientes().record({"1"}, true).record({"2"}).record({"3"}, true).build());
  CHECASTRU(t.ctx, kVdir);
  // The raw flags prove the marks and their order; the dump's count proves that deleted records
  // are copied too, not dropped.
  EXPECT_EQ(deletion_flags(t.file("firma7/CLIENTES.DBF")), "* *");
  EXPECT_EQ(rebuilt().records.size(), 3u);
}

// With no record to copy, the structure alone is reason enough to rebuild: the duplicated fields
// still go, and the table is counted as converted.
TEST_F(RebuildTest, EmptyTableIsRebuiltAndCounted) {
  put_table(t, "CLIENTES.DBF", clientes().build());
  CHECASTRU(t.ctx, kVdir);
  EXPECT_NE(t.log.bytes().find("\r\n Arquivo convertido\r\n \r\n"), std::string::npos);
  EXPECT_NE(t.log.bytes().find("Arquivos convertidos          1"), std::string::npos);
  const auto dump = rebuilt();
  EXPECT_EQ(dump.structure.size(), 4u);
  EXPECT_TRUE(dump.records.empty());
}

TEST_F(RebuildTest, ExistingBackupDirectoryGetsNoCreationLines) {
  // Upper case on purpose: an existing directory is taken whatever its letter case, and the copy
  // goes into it under that name.
  t.memory.add_directory("firma7/OK");
  put_table(t, "CLIENTES.DBF", clientes().record({"1"}).build());
  CHECASTRU(t.ctx, kVdir);
  EXPECT_EQ(t.log.bytes().find("Foi criado"), std::string::npos);
  EXPECT_NE(t.log.bytes().find("arquivos\r\n\r\n Arquivo convertido"), std::string::npos);
  EXPECT_FALSE(t.file("firma7/OK/CLIENTES.DBF").empty());
}

TEST_F(RebuildTest, TheBackupDirectoryMadeForOneTableTakesTheNextOnesToo) {
  put_table(t, "ALFA.DBF", clientes().record({"1"}).build());
  put_table(t, "BETA.DBF", clientes().record({"2"}).build());
  CHECASTRU(t.ctx, kVdir);
  const std::string& log = t.log.bytes();
  const std::size_t created = log.find("Foi criado");
  ASSERT_NE(created, std::string::npos);
  // Searching on from just past the first hit shows that the creation was logged once for both
  // tables.
  EXPECT_EQ(log.find("Foi criado", created + 1), std::string::npos);
  EXPECT_FALSE(t.file("firma7/ok/ALFA.DBF").empty());
  EXPECT_FALSE(t.file("firma7/ok/BETA.DBF").empty());
  EXPECT_NE(log.find("Arquivos convertidos          2"), std::string::npos);
}

TEST_F(RebuildTest, ExistingBackupCopyRefusesTheTableAndTheScanGoesOn) {
  const auto image = clientes().record({"1"}).build();
  put_table(t, "CLIENTES.DBF", image);
  put_table(t, "OUTRA.DBF", clientes().build());
  // The older copy differs from the table's name in letter case only, and that is enough to refuse
  // the table rather than overwrite the copy.
  t.put_file("firma7/ok/clientes.dbf", "older copy");

  CHECASTRU(t.ctx, kVdir);

  EXPECT_NE(t.log.bytes().find("\r\n\r\nArquivo de copia ja existe .\\firma7\\ok\\CLIENTES.DBF"
                               " convers\xC6o n\xC6o executada\r\n\r\n"),
            std::string::npos)
      << t.log.bytes();
  EXPECT_EQ(t.file("firma7/CLIENTES.DBF"), image.dbf);
  EXPECT_EQ(t.file("firma7/ok/clientes.dbf"), "older copy");
  EXPECT_NE(t.log.bytes().find("Arquivo:OUTRA.DBF"), std::string::npos);
  // OUTRA.DBF alone is counted; a refused table does not add to the total.
  EXPECT_NE(t.log.bytes().find("Arquivos convertidos          1"), std::string::npos);
}

TEST_F(RebuildTest, CarriesTheMemoFileIntoTheBackupAndEveryMemoIntoTheRebuild) {
  DbfBuilder b;
  b.field("OBS", 'M', 10).field("K", 'N', 2).field("obs", 'M', 10);
  const auto image = b.record({"", "1", kMemo}).record({"first", "2", "second"}).build();
  put_table(t, "CLIENTES.DBF", image, "clientes.dbt");

  CHECASTRU(t.ctx, kVdir);

  EXPECT_EQ(t.file("firma7/ok/CLIENTES.DBF"), image.dbf);
  EXPECT_EQ(t.file("firma7/ok/clientes.dbt"), image.dbt);
  // The rebuilt table keeps memo references into this same file, so its bytes must not change. It
  // also keeps its lower-case name, and no second file appears under the upper-case one.
  EXPECT_EQ(t.file("firma7/clientes.dbt"), image.dbt);
  EXPECT_EQ(t.memory.kind("firma7/CLIENTES.DBT"), platform::FileKind::none);
  const auto dump = rebuilt();
  ASSERT_EQ(dump.records.size(), 2u);
  EXPECT_EQ(dump.records[0], (std::vector<Value>{number("1"), text(kMemo)}));
  EXPECT_EQ(dump.records[1], (std::vector<Value>{number("2"), text("first")}));
  auto names = t.memory.list("firma7");
  ASSERT_TRUE(names);
  EXPECT_EQ(names->size(), 3u);  // CLIENTES.DBF, clientes.dbt, ok: no temporary file left
}

// Only Clientes.Dbf has a duplicated field and needs a rebuild. Two memo files fit its name when
// letter case is ignored, so it is refused.
TEST_F(RebuildTest, LeavesAMemoTableAloneWhenAnotherMemoDiffersOnlyInLetterCase) {
  DbfBuilder damaged;
  damaged.field("OBS", 'M', 10).field("obs", 'M', 10).record({"", "own memo"});
  const auto image = damaged.build();
  DbfBuilder other;
  other.field("NOTA", 'M', 10).record({"the other table's memo"});
  const auto other_image = other.build();
  put_table(t, "Clientes.Dbf", image, "Clientes.Dbt");
  put_table(t, "CLIENTES.DBF", other_image, "CLIENTES.DBT");

  CHECASTRU(t.ctx, kVdir);

  EXPECT_EQ(t.file("firma7/Clientes.Dbf"), image.dbf);
  EXPECT_EQ(t.file("firma7/Clientes.Dbt"), image.dbt);
  EXPECT_EQ(t.file("firma7/CLIENTES.DBF"), other_image.dbf);
  EXPECT_EQ(t.file("firma7/CLIENTES.DBT"), other_image.dbt);
  EXPECT_NE(
      t.log.bytes().find("\r\n Arquivo Clientes.Dbf: .\\firma7\\CLIENTES.DBT existe em "
                         "mai\xA3sculas e em min\xA3sculas, convers\xC6o n\xC6o executada\r\n"),
      std::string::npos)
      << t.log.bytes();
  // The refusal comes before any backup is begun, so not even the directory is made.
  EXPECT_EQ(t.memory.kind("firma7/ok"), platform::FileKind::none);
}

TEST_F(RebuildTest, ValueOfAnotherTypeRaisesDataTypeErrorAndDefaultKeepsTheFirstCopy) {
  test_support::ScriptedErrors errors;
  test_support::TestContext ctx({.errors = &errors});
  enter_company(ctx);
  DbfBuilder b;
  // The blank text copy is empty, so the number 7 is chosen, and a character field cannot take it.
  b.field("V", 'C', 4).field("V", 'N', 3);
  put_table(ctx, "T.DBF", b.record({"", "7"}).build());

  CHECASTRU(ctx.ctx, kVdir);

  ASSERT_EQ(errors.seen().size(), 1u);
  EXPECT_EQ(errors.seen()[0].sub_code, platform::kDataType);
  EXPECT_FALSE(errors.seen()[0].can_retry);
  const auto dump = test_support::dump_table(ctx.tables, ".\\firma7\\T.DBF");
  ASSERT_EQ(dump.records.size(), 1u);
  EXPECT_EQ(dump.records[0][0], text("    "));
}

TEST_F(RebuildTest, QuitFromDataTypeErrorLeavesTheOriginalAndTheBackup) {
  test_support::ScriptedErrors errors;
  errors.answer(test_support::ScriptedErrors::Answer::quit);
  test_support::TestContext ctx({.errors = &errors});
  enter_company(ctx);
  DbfBuilder b;
  b.field("V", 'C', 4).field("V", 'N', 3);
  // The first record merges without trouble because "a" is filled; the second raises the error.
  // The quit therefore comes with the refill already under way.
  const auto image = b.record({"a", "1"}).record({"", "7"}).build();
  put_table(ctx, "T.DBF", image);

  EXPECT_THROW(CHECASTRU(ctx.ctx, kVdir), platform::ProgramExit);

  EXPECT_EQ(ctx.file("firma7/T.DBF"), image.dbf);
  // The copy in ok is complete before the refill starts, so it survives the exit.
  EXPECT_EQ(ctx.file("firma7/ok/T.DBF"), image.dbf);
  auto names = ctx.memory.list("firma7");
  ASSERT_TRUE(names);
  EXPECT_EQ(names->size(), 2u);  // T.DBF and ok: the temporary table went on the way out
}

}  // namespace
}  // namespace campofix::repair
