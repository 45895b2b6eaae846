/*
 * Runs the table engine over a file system the tests fill by hand, checking which file a name
 * leads to, which alerts a failure raises and which bytes are left behind. A test plants files
 * through fs_, calls the engine, then looks at the result through the engine, through fs_ or
 * through the alerts collected in errors_. Answers to alerts are queued before the call that
 * raises them, because the engine asks while that call is running. The flag given to open chooses
 * the slot: true takes a new one, false reuses the current one.
 */
#include "platform/table/table_engine.h"

#include <gtest/gtest.h>

#include "platform/errors/engine_error.h"
#include "testing/case_names.h"
#include "testing/dbf_builder.h"
#include "testing/faulty_file_system.h"
#include "testing/memory_engine_fixture.h"
#include "testing/scripted_errors.h"

namespace campofix::platform {
namespace {

using test_support::DbfBuilder;
using test_support::DbfImage;
using Answer = test_support::ScriptedErrors::Answer;

class TableEngineTest : public test_support::MemoryEngineFixture {
 protected:
  // The two paths are separate so that a test can give table and memo file different letter case.
  // Without a memo path the image's memo bytes are not stored, even if the table has a memo field.
  void put(const std::string& path, const DbfImage& image, const std::string& memo_path = "") {
    fs_.add_file(path, image.dbf);
    if (!memo_path.empty()) fs_.add_file(memo_path, image.dbt);
  }
  static DbfImage small() { return DbfBuilder().field("NOME", 'C', 10).record({"ANA"}).build(); }
};

TEST_F(TableEngineTest, OpensByBaseNameInTheDefaultDirectoryIgnoringCase) {
  put("firma7/clientes.dbf", small());
  engine_.set_default_directory(".\\firma7");
  ASSERT_TRUE(engine_.open("CLIENTES", false));
  EXPECT_EQ(engine_.alias(), "CLIENTES");
  EXPECT_EQ(engine_.structure(), (STRU{{"NOME", "C", 10, 0}}));
  // The field is 10 wide, so the three letters come back with seven blanks; its name is matched
  // without regard to case as well.
  EXPECT_EQ(engine_.read("nome"), Value::text("ANA       "));
  EXPECT_TRUE(errors_.seen().empty());
}

// Neither "vazio" nor "nada" holds the table, so the search has to go on past both. Both "dados"
// and "outros" have an X.DBF, and the field name tells which one was opened: the earlier entry
// wins.
TEST_F(TableEngineTest, SeeksAlongTheSearchPathAfterTheDefaultDirectory) {
  put("dados/X.DBF", small());
  put("outros/X.DBF", DbfBuilder().field("OUTRO", 'C', 3).build());
  engine_.set_default_directory("vazio");
  engine_.set_search_path("nada;dados,outros");
  ASSERT_TRUE(engine_.open("X.DBF", true));
  EXPECT_EQ(engine_.structure()[0].name, "NOME");
}

TEST_F(TableEngineTest, NameWithADirectoryIsTakenAsGiven) {
  put("firma7/OK/X.DBF", small());
  // This directory has no such table, so the open can succeed only if the default directory is
  // left out for a name that brings its own.
  engine_.set_default_directory("elsewhere");
  EXPECT_TRUE(engine_.open(".\\firma7\\ok\\x.dbf", true, "COPIA"));
  EXPECT_EQ(engine_.alias(), "COPIA");
}

TEST_F(TableEngineTest, MissingTableIsAnOpenErrorWithRetryAndDefault) {
  engine_.set_default_directory(".\\firma7");
  errors_.answer(Answer::retry);
  errors_.answer(Answer::use_default);
  EXPECT_FALSE(engine_.open("NADA", false));
  // One open gives two alerts: Retry makes a second attempt, which fails the same way, and the
  // default answer to that one ends the call with false.
  ASSERT_EQ(codes(), (std::vector<int>{kOpenError, kOpenError}));
  const EngineError& e = errors_.seen()[0];
  // The alert shows the default directory as it was set and the name as it was typed, with the
  // extension added.
  EXPECT_EQ(e.message(), "Error DBF/1001  Open error: .\\firma7\\NADA.dbf");
  EXPECT_TRUE(e.can_retry);
  EXPECT_TRUE(e.can_default);
  EXPECT_EQ(e.os_code, 2);
  EXPECT_TRUE(engine_.structure().empty());
}

TEST_F(TableEngineTest, ReadOnlyTableIsAnOpenErrorUntilRetryFindsItWritable) {
  put("X.DBF", small());
  ASSERT_TRUE(fs_.set_read_only("X.DBF"));
  errors_.answer(Answer::retry);
  errors_.answer(Answer::use_default);
  EXPECT_FALSE(engine_.open("X", false));
  // The file is still read-only when Retry tries again, hence the second alert. Only after the
  // attribute is cleared does a new open succeed.
  EXPECT_EQ(codes(), (std::vector<int>{kOpenError, kOpenError}));
  EXPECT_TRUE(errors_.seen()[0].can_retry);
  ASSERT_TRUE(fs_.set_read_only("X.DBF", false));
  EXPECT_TRUE(engine_.open("X", false));
}

// A lock held elsewhere is an expected condition, not an error: false is the only signal, no alert
// is raised and the current slot stays empty.
TEST_F(TableEngineTest, LockedTableFailsQuietly) {
  put("X.DBF", small());
  ASSERT_TRUE(fs_.hold_lock("X.DBF"));
  EXPECT_FALSE(engine_.open("X", false));
  EXPECT_TRUE(errors_.seen().empty());
  EXPECT_TRUE(engine_.structure().empty());
}

TEST_F(TableEngineTest, ReadOnlyAccessReadsUnderTheSameLockAndWritesNothing) {
  const DbfImage image = DbfBuilder().field("OBS", 'M', 10).record({"texto"}).build();
  put("T.DBF", image, "T.DBT");
  ASSERT_TRUE(fs_.set_read_only("T.DBF"));
  ASSERT_TRUE(fs_.set_read_only("T.DBT"));
  int mutations = 0;
  // Counting starts once the files and their attributes are in place, so the zero at the end
  // speaks for the opens, the read and the closes alone.
  fs_.set_after_mutation([&] { ++mutations; });
  {
    TableEngine reader(fs_, errors_, clock_, TableAccess::read_only);
    ASSERT_TRUE(reader.open("T", false));
    EXPECT_EQ(reader.read("OBS"), Value::text("texto"));
    EXPECT_FALSE(engine_.open("T", true));  // the repair's open meets the lock quietly
    // The reader gives up its own lock first, so that the refusal below comes from the other
    // holder's lock and not from its own.
    reader.close_all();
    ASSERT_TRUE(fs_.hold_lock("T.DBF"));
    EXPECT_FALSE(reader.open("T", false));  // and the check meets another's lock
  }
  EXPECT_EQ(fs_.contents("T.DBF").value(), image.dbf);
  EXPECT_EQ(fs_.contents("T.DBT").value(), image.dbt);
  EXPECT_EQ(mutations, 0);
}

TEST_F(TableEngineTest, SecondOpenOfAnOpenTableFailsQuietly) {
  put("X.DBF", small());
  ASSERT_TRUE(engine_.open("X", true));
  // A new slot and a different alias rule out a slot or alias clash; what refuses the open is that
  // the same file is already open.
  EXPECT_FALSE(engine_.open("X", true, "OTHER"));
  EXPECT_TRUE(errors_.seen().empty());
}

// An empty alias means that the engine derives one from the file name.
struct AliasCase {
  std::string file;
  std::string alias;
  int code;  // 0: opens
};

class TableAliasTest : public TableEngineTest, public testing::WithParamInterface<AliasCase> {};

TEST_P(TableAliasTest, RefusesAliasesWithQuitAndDefaultOnly) {
  put(GetParam().file, small());
  put("ORIG.DBF", small());
  // Takes the alias ORIG before the case runs, so that the cases for "orig" have something to
  // clash with.
  ASSERT_TRUE(engine_.open("ORIG", true));
  const bool opened = engine_.open(GetParam().file, true, GetParam().alias);
  EXPECT_EQ(opened, GetParam().code == 0);
  if (GetParam().code == 0) return;
  ASSERT_EQ(codes(), std::vector<int>{GetParam().code});
  EXPECT_FALSE(errors_.seen()[0].can_retry);
  EXPECT_TRUE(errors_.seen()[0].can_default);
  // ORIG was opened just before, yet the structure is empty: after the refusal the current slot is
  // one without a table.
  EXPECT_TRUE(engine_.structure().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TableAliasTest,
    testing::Values(AliasCase{"2008VEND.DBF", "", kIllegalAlias},
                    AliasCase{"CAD-01.DBF", "", kIllegalAlias},
                    AliasCase{"B.DBF", "", kIllegalAlias}, AliasCase{"m.dbf", "", kIllegalAlias},
                    AliasCase{"L.DBF", "", 0}, AliasCase{"2008VEND.DBF", "VENDAS", 0},
                    AliasCase{"COPY.DBF", "orig", kAliasInUse},
                    AliasCase{"orig.x", "", kAliasInUse}, AliasCase{"clientes.dbf", "", 0}),
    [](const auto& c) { return test_support::case_name(c.index, c.param.file, c.param.alias); });

TEST_F(TableEngineTest, SlotsAliasesAndSelect) {
  put("A1.DBF", small());
  put("B1.DBF", DbfBuilder().field("OUTRO", 'N', 3).build());
  ASSERT_TRUE(engine_.open("A1", true, "ORIG"));
  ASSERT_TRUE(engine_.open("B1", true, "COPIA"));
  EXPECT_EQ(engine_.current_slot(), 2);
  // A slot can be chosen by alias in either case, by number, or by letter, where A is slot 1. "0"
  // asks for a free slot: with 1 and 2 taken it gives 3.
  EXPECT_TRUE(engine_.select("orig"));
  EXPECT_EQ(engine_.structure()[0].name, "NOME");
  EXPECT_TRUE(engine_.select("2"));
  EXPECT_EQ(engine_.alias(), "COPIA");
  EXPECT_TRUE(engine_.select("A"));
  EXPECT_EQ(engine_.alias(), "ORIG");
  EXPECT_TRUE(engine_.select("0"));
  EXPECT_EQ(engine_.current_slot(), 3);
  EXPECT_TRUE(engine_.alias().empty());
  // A failed selection leaves the current slot as it was, here and for the two numbers refused
  // below.
  EXPECT_FALSE(engine_.select("NADA"));
  EXPECT_EQ(engine_.current_slot(), 3);
  EXPECT_TRUE(engine_.select_slot(2));
  EXPECT_EQ(engine_.alias(), "COPIA");
  // Zero means a free slot only in the text form; as a slot number it is out of range, as is 251.
  EXPECT_FALSE(engine_.select_slot(0));
  EXPECT_FALSE(engine_.select_slot(251));
  EXPECT_EQ(engine_.current_slot(), 2);
  // One alert each for the unknown alias, slot 0 and slot 251.
  EXPECT_EQ(codes(), (std::vector<int>{1003, 1003, 1003}));
  engine_.close_all();
  EXPECT_EQ(engine_.current_slot(), 1);
  EXPECT_TRUE(engine_.alias().empty());
  EXPECT_FALSE(engine_.select("ORIG"));
}

TEST_F(TableEngineTest, OpenInTheCurrentSlotClosesItsTableFirst) {
  put("X.DBF", small());
  put("Y.DBF", small());
  ASSERT_TRUE(engine_.open("X", false));
  // Opening X over itself works because the slot's table is closed before the new one is opened;
  // with the order reversed, X would be refused as already open.
  ASSERT_TRUE(engine_.open("X", false));
  ASSERT_TRUE(engine_.open("Y", false));
  EXPECT_EQ(engine_.alias(), "Y");
  // Y took over the slot and released X, so X can now be opened in a second slot.
  EXPECT_TRUE(engine_.open("X", true));
}

TEST_F(TableEngineTest, MemoFileIsFoundIgnoringCaseAndRequired) {
  const DbfImage image = DbfBuilder().field("OBS", 'M', 10).record({"texto"}).build();
  put("firma1/TABELA.DBF", image, "firma1/tabela.dbt");
  engine_.set_default_directory("firma1");
  ASSERT_TRUE(engine_.open("TABELA", true));
  EXPECT_EQ(engine_.read("OBS"), Value::text("texto"));
  engine_.close();
  ASSERT_TRUE(fs_.remove("firma1/tabela.dbt"));
  errors_.answer(Answer::retry);
  errors_.answer(Answer::use_default);
  EXPECT_FALSE(engine_.open("TABELA", true));
  ASSERT_EQ(codes(), (std::vector<int>{kMemoOpenError, kMemoOpenError}));
  // The memo name in the alert is built from the name as typed plus ".dbf", hence the small "dbt"
  // although the table on disk is TABELA.DBF.
  EXPECT_EQ(errors_.seen()[0].message(), "Error DBF/1002  Open error: firma1\\TABELA.dbt");
  EXPECT_TRUE(errors_.seen()[0].can_retry);
  EXPECT_TRUE(engine_.structure().empty());
  EXPECT_TRUE(engine_.open("TABELA", true, "SEMMEMO") == false);
}

TEST_F(TableEngineTest, CorruptHeaderIsReportedOnce) {
  std::string dbf = small().dbf;
  // The first field descriptor follows the 32-byte file header, and its type letter is at offset
  // 11 within it.
  dbf[32 + 11] = 'X';  // a field type no table has
  fs_.add_file("X.DBF", dbf);
  EXPECT_FALSE(engine_.open("X", false));
  ASSERT_EQ(codes(), std::vector<int>{kCorruption});
  EXPECT_EQ(errors_.seen()[0].message(), "Error DBF/1012  Corruption detected: X.dbf");
  EXPECT_FALSE(errors_.seen()[0].can_retry);
}

TEST_F(TableEngineTest, CreateReplacesTheTableAndItsMemoFile) {
  put("firma7/clientes.dbf", DbfBuilder().field("OBS", 'M', 10).record({"velho"}).build(),
      "firma7/clientes.dbt");
  engine_.set_default_directory(".\\firma7");
  ASSERT_TRUE(engine_.create("CLIENTES.DBF", {{"NOME", "C", 300, 0}, {"OBS", "M", 10, 0}}));
  // Creating a table does not leave it open: the slot is still the first one and has no alias.
  EXPECT_EQ(engine_.current_slot(), 1);
  EXPECT_TRUE(engine_.alias().empty());
  const std::string dbf = fs_.contents("firma7/clientes.dbf").value();
  // Header 32, two descriptors 64, one terminator and one end mark: 98 bytes with no records.
  EXPECT_EQ(dbf.size(), 32u * 2 + 33 + 1);
  EXPECT_EQ(static_cast<unsigned char>(dbf[0]), 0x83);
  // The first three bytes are 126, 12 and 22: the year less 1900, the month and the day. The
  // record count follows, zero in four bytes.
  EXPECT_EQ(dbf.substr(1, 7), std::string("\x7E\x0C\x16\0\0\0\0", 7));
  EXPECT_EQ(dbf.back(), '\x1A');
  std::string empty_memo(512, '\0');
  // An empty memo file is one 512-byte block whose first bytes hold the number of the next free
  // block, 1.
  empty_memo[0] = 1;
  EXPECT_EQ(fs_.contents("firma7/clientes.dbt").value(), empty_memo);
  // The existing file was rewritten under its own lower-case name; a second one differing only in
  // case would show up here.
  EXPECT_EQ(fs_.kind("firma7/CLIENTES.DBF"), FileKind::none);
  ASSERT_TRUE(engine_.open("CLIENTES", false));
  // A width of 300 does not fit in one byte, so this also checks that a wide character field comes
  // back whole, with decimals still 0.
  EXPECT_EQ(engine_.structure(), (STRU{{"NOME", "C", 300, 0}, {"OBS", "M", 10, 0}}));
  EXPECT_TRUE(engine_.eof());
}

TEST_F(TableEngineTest, CreateWithoutMemoFieldsLeavesAMemoFileAlone) {
  fs_.add_file("X.DBT", "memo");
  ASSERT_TRUE(engine_.create("X", {{"A", "F", 10, 2}}));
  // X.DBT is the name a memo file of X would match, but without a memo field create has no claim
  // on it.
  EXPECT_EQ(fs_.contents("X.DBT").value(), "memo");
  ASSERT_TRUE(engine_.open("X", false));
  // Type F is accepted on creation and reads back as N, with width and decimals kept.
  EXPECT_EQ(engine_.structure(), (STRU{{"A", "N", 10, 2}}));
}

// A table made under a temporary name is shown in alerts as the table it is made for.
TEST_F(TableEngineTest, AlertsShowTheNameTheCallerGivesInsteadOfTheFilesName) {
  engine_.set_default_directory(".\\firma7");
  fs_.add_file("firma7/~tmp.dbf", "old");
  ASSERT_TRUE(fs_.set_read_only("firma7/~tmp.dbf"));
  // Three failures follow, each with the shown name passed in: a read-only file in the way of
  // create, a missing table, and a table whose memo file is gone.
  EXPECT_FALSE(engine_.create("~tmp.dbf", {{"A", "C", 1, 0}}, TableEngine::Creation::replace,
                              ".\\firma7\\CLIENTES.DBF"));
  EXPECT_FALSE(engine_.open("~gone.dbf", true, "ORIG", ".\\firma7\\CLIENTES.DBF"));
  ASSERT_TRUE(fs_.set_read_only("firma7/~tmp.dbf", false));
  ASSERT_TRUE(engine_.create("~tmp.dbf", {{"A", "M", 10, 0}}, TableEngine::Creation::replace,
                             ".\\firma7\\CLIENTES.DBF"));
  ASSERT_TRUE(fs_.remove("firma7/~tmp.dbt"));
  EXPECT_FALSE(engine_.open("~tmp.dbf", true, "ORIG", ".\\firma7\\CLIENTES.DBF"));
  std::vector<std::string> targets;
  for (const EngineError& e : errors_.seen()) targets.push_back(e.target);
  // The third target ends in ".DBT" because the memo name is derived from the shown name with its
  // capital extension, not from "~tmp.dbf".
  EXPECT_EQ(targets, (std::vector<std::string>{".\\firma7\\CLIENTES.DBF", ".\\firma7\\CLIENTES.DBF",
                                               ".\\firma7\\CLIENTES.DBT"}));
}

// Every field definition a header can carry can be created again: an empty name, a width 0.
TEST_F(TableEngineTest, CreateAcceptsABlankNameAndAZeroWidth) {
  const STRU odd{{"", "C", 4, 0}, {"VAZIO", "C", 0, 0}, {"ZERO", "N", 0, 0}};
  ASSERT_TRUE(engine_.create("X", odd));
  ASSERT_TRUE(engine_.open("X", false));
  EXPECT_EQ(engine_.structure(), odd);
  EXPECT_TRUE(errors_.seen().empty());
}

TEST_F(TableEngineTest, CreateRefusesBadRowsAsAnArgumentError) {
  // An unknown type, a negative width and an empty structure are each refused.
  EXPECT_FALSE(engine_.create("X", {{"A", "X", 10, 0}}));
  EXPECT_FALSE(engine_.create("X", {{"A", "C", -5, 0}}));
  EXPECT_FALSE(engine_.create("X", {}));
  EXPECT_EQ(codes(), (std::vector<int>{kArgumentError, kArgumentError, kArgumentError}));
  EXPECT_FALSE(errors_.seen()[0].can_retry);
  // A refused structure leaves no file behind.
  EXPECT_EQ(fs_.kind("X.dbf"), FileKind::none);
}

TEST_F(TableEngineTest, CreateFailureIsACreateErrorWithRetry) {
  fs_.add_file("X.DBF", "old");
  ASSERT_TRUE(fs_.set_read_only("X.DBF"));
  errors_.answer(Answer::retry);
  errors_.answer(Answer::use_default);
  EXPECT_FALSE(engine_.create("X.DBF", {{"A", "C", 1, 0}}));
  EXPECT_EQ(codes(), (std::vector<int>{kCreateError, kCreateError}));
}

TEST_F(TableEngineTest, ListedNameWithABackslashIsOneFileOfItsDirectory) {
  put("firma1/a\\bb.DBF", small());
  // This decoy is what the name would reach if its backslash were read as a directory separator;
  // its field name would give it away.
  put("a/bb.DBF", DbfBuilder().field("OUTRO", 'C', 3).build());
  engine_.set_default_directory(".\\firma1");
  engine_.set_search_path(".\\firma1");
  // With an empty directory the table is looked for in the default directory and the search path,
  // both of which lead to firma1 here.
  ASSERT_TRUE(engine_.open_in("", "a\\bb.DBF", false, "T"));
  EXPECT_EQ(engine_.structure()[0].name, "NOME");
  engine_.close();
  ASSERT_TRUE(engine_.open_in(".\\firma1", "a\\bb.DBF", true, "U"));
  EXPECT_EQ(engine_.structure()[0].name, "NOME");
  engine_.close_all();
  // A directory given explicitly is the only one searched: the file in firma1 is not picked up,
  // although the search path still names that directory.
  EXPECT_FALSE(engine_.open_in(".\\firma1\\ok", "a\\bb.DBF", true, "V"));
  ASSERT_EQ(errors_.seen().size(), 1u);
  EXPECT_EQ(errors_.seen()[0].target, ".\\firma1\\ok\\a\\bb.DBF");
}

TEST_F(TableEngineTest, TableInADirectoryThatMayNotBeSearchedIsAnAccessError) {
  put("firma1/X.DBF", small());
  // Wraps fs_, so the planted table does exist underneath; only the look into its directory is
  // refused. The alert must then carry the access code and not 2 for a missing file.
  FaultyFileSystem faulty(fs_);
  faulty.refuse("firma1", FaultyFileSystem::Refusal::entries);
  TableEngine engine(faulty, errors_, clock_);
  engine.set_default_directory(".\\firma1");
  EXPECT_FALSE(engine.open("X.DBF", false));
  ASSERT_EQ(codes(), (std::vector<int>{kOpenError}));
  EXPECT_EQ(errors_.seen()[0].os_code, FaultyFileSystem::kAccessDenied);
}

TEST_F(TableEngineTest, NewOnlyCreateWritesNothingThroughWhatIsInTheWay) {
  fs_.add_file("elsewhere/victim", "their bytes");
  // A link occupies the new name. Following it would overwrite the file it points to, so new_only
  // has to fail on anything already there.
  fs_.add_link("firma1/NEW.DBF", "elsewhere/victim");
  engine_.set_default_directory(".\\firma1");
  const STRU structure{{"NOME", "C", 10, 0}};
  EXPECT_FALSE(engine_.create("NEW.DBF", structure, TableEngine::Creation::new_only));
  EXPECT_EQ(codes(), (std::vector<int>{kCreateError}));
  EXPECT_EQ(fs_.contents("elsewhere/victim").value(), "their bytes");
  // The same call with a free name succeeds, which ties the refusal above to the link.
  EXPECT_TRUE(engine_.create("OTHER.DBF", structure, TableEngine::Creation::new_only));
  EXPECT_TRUE(engine_.open("OTHER", false));
}

TEST_F(TableEngineTest, ANewTableIsFilledThroughTheDescriptorThatMadeIt) {
  fs_.add_file("elsewhere/victim", "their bytes");
  fs_.add_file("firma1/OTHER.DBF", small().dbf);
  engine_.set_default_directory(".\\firma1");
  // Whoever may write in the directory puts a link under the new name the moment it exists.
  bool swapped = false;
  fs_.set_after_mutation([&] {
    if (swapped || fs_.kind("firma1/NEW.dbf") != FileKind::file) return;
    // Set before the two changes below, so that if they trigger this callback again it returns at
    // once.
    swapped = true;
    (void)fs_.remove("firma1/NEW.dbf");
    fs_.add_link("firma1/NEW.dbf", "elsewhere/victim");
  });
  ASSERT_TRUE(engine_.create_open("NEW", {{"NOME", "C", 10, 0}}, "NOVA"));
  EXPECT_TRUE(swapped);
  EXPECT_EQ(engine_.alias(), "NOVA");
  engine_.append();
  engine_.write("NOME", Value::text("ours"));
  ASSERT_TRUE(engine_.flush());
  engine_.go_top();
  // The record comes back although the name now leads elsewhere: the engine goes on using the file
  // it opened at creation and does not look the name up again.
  EXPECT_EQ(engine_.read("NOME"), Value::text("ours      "));
  // Closing comes before the check, so that anything written on close is covered too.
  engine_.close_all();
  EXPECT_EQ(fs_.contents("elsewhere/victim").value(), "their bytes");
  EXPECT_TRUE(errors_.seen().empty());
}

TEST_F(TableEngineTest, ANewOnlyCreateRetriedAfterAFailedWriteWritesItsOwnFileAgain) {
  FaultyFileSystem faulty(fs_);
  TableEngine engine(faulty, errors_, clock_);
  faulty.fail_at(faulty.mutating_calls() + 2, FaultyFileSystem::Repeat::once,
                 Status(Errc::io, 5));  // the header's write, after the open that made the file
  // The first attempt has already made NEW. If Retry began again with a new-only open, it would be
  // refused because of the engine's own file, so it has to write to the one it holds.
  errors_.answer(test_support::ScriptedErrors::Answer::retry);
  ASSERT_TRUE(engine.create_open("NEW", {{"NOME", "C", 10, 0}}, "NOVA"));
  EXPECT_EQ(codes(), (std::vector<int>{kCreateError}));
  EXPECT_EQ(engine.structure(), (STRU{{"NOME", "C", 10, 0}}));
  EXPECT_TRUE(engine.create("OTHER", {{"NOME", "C", 10, 0}}, TableEngine::Creation::new_only));
}

}  // namespace
}  // namespace campofix::platform
