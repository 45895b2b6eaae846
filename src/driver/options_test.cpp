/*
 * Hands lists of command-line words to parse_options and compares the Options that come back with
 * what each list should mean. The large table of cases covers the command, the company range and
 * the exact error text; three further tests cover tables named by path, the JSON flag with the
 * kept words, and the number of jobs. They all go through one helper that builds the argument
 * array. Error texts are compared byte for byte in code page 850, so a change of wording, quoting
 * or precedence between two errors shows up as a failing case.
 */
#include "driver/options.h"
#include "testing/case_names.h"

#include <gtest/gtest.h>

#include <vector>

namespace campofix::driver {
namespace {

// Puts a program name in front, since the words of a case start after it: {"--check"} is passed as
// a count of 2. The vector is taken by value, so the insertion leaves the case's own list as it
// was. No null pointer follows the last word, so the count alone marks the end of the array.
Options parse(std::vector<const char*> words) {
  words.insert(words.begin(), "campofix");
  return parse_options(static_cast<int>(words.size()), words.data());
}

// One command line and what it should give. An empty optional means that the bound was not set.
// The usage errors in the table expect both bounds empty even where the words held good numbers,
// as in --first 7 --last 3.
struct Case {
  std::vector<const char*> words;
  Command command;
  std::optional<int> first;
  std::optional<int> last;
  // The whole message, not a part of it; empty when the words are accepted.
  std::string error;
};

class OptionsTest : public testing::TestWithParam<Case> {};

// EXPECT rather than ASSERT, so one failing case reports its command, bounds and message together.
TEST_P(OptionsTest, ReadsTheWordsLeftToRight) {
  const Case& c = GetParam();
  const Options options = parse(c.words);
  EXPECT_EQ(options.command, c.command);
  EXPECT_EQ(options.first, c.first);
  EXPECT_EQ(options.last, c.last);
  EXPECT_EQ(options.error, c.error);
}

// These expected texts are spelled out again rather than taken from options_texts.h, so new
// wording there has to be repeated here. The escapes are code page 850 bytes: \x87 is c with
// cedilla and \xC6 is a with tilde. Texts ending in a colon and a space are completed in the cases
// by the quoted word.
const std::string kUnknown = "op\x87\xC6o desconhecida: ";
const std::string kStray = "argumento inesperado: ";
const std::string kBad = "n\xA3mero de empresa inv\xA0lido (1 a 999): ";
// Complete as it stands when only the range is missing; the cases append " e --yes" when --yes is
// missing as well.
const std::string kNeedsRange = "--repair precisa das empresas a reparar: --first N --last M";
const std::string kRestoreNeedsRange =
    "--restore precisa das empresas a restaurar: --first N --last M";
const std::string kTableWithRange = "uma tabela nomeada n\xC6o vai com --first nem --last: ";
// The literal is broken after \x87 because a hex escape runs on over every hex digit, and the "a"
// that follows is one.
const std::string kNeedsYes =
    "--repair altera as tabelas e s\xA2 come\x87"
    "a com --yes (veja antes o que faria: --check)";

// The cases fix how words combine. Options may come before their command: --first=5 --check gives
// check with first 5. A value may be joined by "=" or be the next word, and an empty one,
// --first=, is a bad number and not a missing one. Companies run from 1 to 999, so 999 passes
// while 0 and 1000 fail. A path after --check shows here only as an accepted command, since this
// table does not compare the tables. In echoed words, the UTF-8 pair C3 A7 becomes the single byte
// 87, while a lone C3 is written out as \xC3.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsTest,
    testing::Values(
        Case{{}, Command::form, {}, {}, ""}, Case{{"--help"}, Command::help, {}, {}, ""},
        Case{{"-h"}, Command::help, {}, {}, ""}, Case{{"--version"}, Command::version, {}, {}, ""},
        Case{{"-V"}, Command::version, {}, {}, ""},
        // What follows --help is not read; what comes before it is.
        Case{{"--help", "--bogus"}, Command::help, {}, {}, ""},
        Case{{"--bogus", "--help"}, Command::usage_error, {}, {}, kUnknown + "'--bogus'"},
        Case{{"--check"}, Command::check, {}, {}, ""},
        Case{{"--check", "--first", "3", "--last=12"}, Command::check, 3, 12, ""},
        Case{{"--first=5", "--check"}, Command::check, 5, {}, ""},
        Case{{"--check", "--last", "999"}, Command::check, {}, 999, ""},
        Case{{"--check", "--first", "4", "--last", "4"}, Command::check, 4, 4, ""},
        Case{{"-x"}, Command::usage_error, {}, {}, kUnknown + "'-x'"},
        Case{{"--chec"}, Command::usage_error, {}, {}, kUnknown + "'--chec'"},
        Case{{"-"}, Command::usage_error, {}, {}, kStray + "'-'"},
        Case{{"firma1"}, Command::usage_error, {}, {}, kStray + "'firma1'"},
        Case{{"--check", "firma1"}, Command::check, {}, {}, ""},
        Case{{"--", "--check"}, Command::usage_error, {}, {}, kStray + "'--check'"},
        Case{{"--check=yes"},
             Command::usage_error,
             {},
             {},
             "a op\x87\xC6o n\xC6o aceita valor: '--check=yes'"},
        Case{{"--check", "--first"},
             Command::usage_error,
             {},
             {},
             "falta o valor da op\x87\xC6o: '--first'"},
        Case{{"--check", "--first", "0"}, Command::usage_error, {}, {}, kBad + "'0'"},
        Case{{"--check", "--last", "1000"}, Command::usage_error, {}, {}, kBad + "'1000'"},
        Case{{"--check", "--first=+3"}, Command::usage_error, {}, {}, kBad + "'+3'"},
        Case{{"--check", "--first", "3x"}, Command::usage_error, {}, {}, kBad + "'3x'"},
        Case{{"--check", "--first="}, Command::usage_error, {}, {}, kBad + "''"},
        Case{{"--first", "3"},
             Command::usage_error,
             {},
             {},
             "s\xA2 vale com --check, --repair ou --restore: '--first'"},
        // A repair is never one mistyped word away: the range and --yes, or nothing.
        Case{{"--repair", "--first", "2", "--last=9", "--yes"}, Command::repair, 2, 9, ""},
        Case{{"--yes", "--last", "1", "--repair", "--first", "1"}, Command::repair, 1, 1, ""},
        Case{{"--repair", "--first", "2", "--last", "9"}, Command::usage_error, {}, {}, kNeedsYes},
        Case{{"--repair", "--yes"}, Command::usage_error, {}, {}, kNeedsRange},
        Case{{"--repair", "--first", "2", "--yes"}, Command::usage_error, {}, {}, kNeedsRange},
        Case{{"--repair"}, Command::usage_error, {}, {}, kNeedsRange + " e --yes"},
        Case{{"--repair", "--last=4"}, Command::usage_error, {}, {}, kNeedsRange + " e --yes"},
        Case{
            {"--check", "--yes"}, Command::usage_error, {}, {}, "s\xA2 vale com --repair: '--yes'"},
        Case{{"--yes"}, Command::usage_error, {}, {}, "s\xA2 vale com --repair: '--yes'"},
        Case{{"--json"},
             Command::usage_error,
             {},
             {},
             "s\xA2 vale com --check, --repair ou --restore: '--json'"},
        Case{{"--json", "--check"}, Command::check, {}, {}, ""},
        Case{{"--repair", "--check"},
             Command::usage_error,
             {},
             {},
             "--check, --repair e --restore n\xC6o v\xC6o juntos: '--check'"},
        // A restore names its range; --dry-run and --force belong to it alone.
        Case{{"--restore", "--first", "3", "--last=4", "--dry-run"}, Command::restore, 3, 4, ""},
        Case{{"--force", "--restore", "--first=1", "--last", "1"}, Command::restore, 1, 1, ""},
        Case{{"--restore", "--first", "3"}, Command::usage_error, {}, {}, kRestoreNeedsRange},
        Case{{"--restore", "--yes", "--first", "1", "--last", "2"},
             Command::usage_error,
             {},
             {},
             "s\xA2 vale com --repair: '--yes'"},
        Case{{"--check", "--dry-run"},
             Command::usage_error,
             {},
             {},
             "s\xA2 vale com --restore: '--dry-run'"},
        Case{{"--repair", "--first", "1", "--last", "1", "--yes", "--force"},
             Command::usage_error,
             {},
             {},
             "s\xA2 vale com --restore: '--force'"},
        Case{{"--restore", "--repair"},
             Command::usage_error,
             {},
             {},
             "--check, --repair e --restore n\xC6o v\xC6o juntos: '--repair'"},
        Case{{"--repair=1"},
             Command::usage_error,
             {},
             {},
             "a op\x87\xC6o n\xC6o aceita valor: '--repair=1'"},
        Case{{"--repair", "--first", "1", "--last", "2", "--yes", "firma1"},
             Command::usage_error,
             {},
             {},
             kTableWithRange + "'firma1'"},
        // A short option takes no value either.
        Case{{"-h=foo"},
             Command::usage_error,
             {},
             {},
             "a op\x87\xC6o n\xC6o aceita valor: '-h=foo'"},
        Case{{"-V=1"}, Command::usage_error, {}, {}, "a op\x87\xC6o n\xC6o aceita valor: '-V=1'"},
        // The word in the line: UTF-8 characters as the code page's bytes, anything else as
        // the bytes typed (not UTF-8, cut, overlong, control characters, characters the
        // code page lacks or shows as another).
        Case{{"--a\xC3\xA7\xC3\xA3o"}, Command::usage_error, {}, {}, kUnknown + "'--a\x87\xC6o'"},
        Case{{"--\xE7\xE3o"}, Command::usage_error, {}, {}, kUnknown + "'--\\xE7\\xE3o'"},
        Case{{"--x\xC3"}, Command::usage_error, {}, {}, kUnknown + "'--x\\xC3'"},
        Case{{"--\xC0\xAF"}, Command::usage_error, {}, {}, kUnknown + "'--\\xC0\\xAF'"},
        Case{{"--\x1B[2J\nTotal"},
             Command::usage_error,
             {},
             {},
             kUnknown + "'--\\x1B[2J\\x0ATotal'"},
        Case{{"--\xE2\x82\xAC\xC2\xAD"},
             Command::usage_error,
             {},
             {},
             kUnknown + "'--\\xE2\\x82\\xAC\\xC2\\xAD'"},
        Case{{"x\xFF"}, Command::usage_error, {}, {}, kStray + "'x\\xFF'"},
        Case{{"--check", "--first", "\xD9\xA3"},
             Command::usage_error,
             {},
             {},
             kBad + "'\\xD9\\xA3'"},
        Case{{"--check", "--first", "7", "--last", "3"},
             Command::usage_error,
             {},
             {},
             "--last menor que --first: '3' < '7'"}),
    [](const auto& c) { return test_support::case_name(c.index, c.param.words); });

// A table named by path stands in place of the range, with each command; without one it is
// a stray word, and a repair by path needs --yes all the same.
TEST(OptionsTablesTest, NamedTablesTakeThePlaceOfTheRange) {
  // There are no bounds in this struct, so a case that mixes a table with --first or --last is
  // judged by its error alone.
  struct TablesCase {
    std::vector<const char*> words;
    Command command;
    std::vector<std::string> tables;
    std::string error;
  };
  // After "--" a word starting with a dash is a table, so -b.dbf is kept, and a lone "-" counts as
  // a table too once there is a command. Tables keep the order and spelling in which they were
  // typed, whichever side of the command they stand on. With both a table and a bound, the error
  // names the table, even when the bound came first. For T.DBF --json without a command, the stray
  // word is reported and not --json.
  const TablesCase cases[] = {
      {{"--check", "a/T.DBF", "--", "-b.dbf"}, Command::check, {"a/T.DBF", "-b.dbf"}, ""},
      {{"--check", "-"}, Command::check, {"-"}, ""},
      {{"/d/T.DBF", "--repair", "../U.DBF", "--yes"},
       Command::repair,
       {"/d/T.DBF", "../U.DBF"},
       ""},
      {{"--restore", "T.DBF", "--dry-run", "--force"}, Command::restore, {"T.DBF"}, ""},
      {{"--repair", "T.DBF"}, Command::usage_error, {}, kNeedsYes},
      {{"--check", "--first", "1", "T.DBF"}, Command::usage_error, {}, kTableWithRange + "'T.DBF'"},
      {{"U.DBF", "--restore", "--last=3"}, Command::usage_error, {}, kTableWithRange + "'U.DBF'"},
      {{"T.DBF", "--json"}, Command::usage_error, {}, kStray + "'T.DBF'"},
  };
  for (const TablesCase& c : cases) {
    // front() needs at least one word, so a case with an empty list cannot be added here without a
    // guard like the one in the jobs test.
    SCOPED_TRACE(c.words.front());
    const Options options = parse(c.words);
    EXPECT_EQ(options.command, c.command);
    EXPECT_EQ(options.error, c.error);
    // After a usage error the tables are left unchecked, so these cases promise nothing about what
    // the list then holds.
    if (c.command != Command::usage_error) {
      EXPECT_EQ(options.tables, c.tables);
    }
  }
}

TEST(OptionsJsonTest, AskedForWithCheckOrRepairAndTheWordsKept) {
  // The flag is expected whether --json stands after the command, as here, or before it, as in the
  // repair below.
  EXPECT_TRUE(parse({"--check", "--json"}).json);
  EXPECT_FALSE(parse({"--check"}).json);
  const Options repair = parse({"--json", "--repair", "--first=1", "--last", "2", "--yes"});
  EXPECT_EQ(repair.command, Command::repair);
  EXPECT_TRUE(repair.json);
  // The words are kept as typed, without the program name: --first=1 stays one word, while --last
  // 2 stays two.
  EXPECT_EQ(repair.words,
            (std::vector<std::string>{"--json", "--repair", "--first=1", "--last", "2", "--yes"}));
}

TEST(OptionsJobsTest, AWholeNumberOfThreadsWithAnyCommandOrNone) {
  const std::string bad = "n\xA3mero de tarefas inv\xA0lido (1 a 256): ";
  struct JobsCase {
    std::vector<const char*> words;
    Command command;
    // 0 stands for no --jobs given, which cannot be confused with a request because --jobs=0 is
    // refused.
    int jobs;
    std::string error;
  };
  // Both ends of the range are tried from both sides: 1 and 256 are accepted, 0 and 257 refused.
  // The first rows have no command, and there the number goes with the form.
  const std::vector<JobsCase> cases = {
      {{}, Command::form, 0, ""},
      {{"--jobs", "1"}, Command::form, 1, ""},
      {{"-j", "3"}, Command::form, 3, ""},
      {{"--repair", "--first", "1", "--last", "2", "--yes", "--jobs=4"}, Command::repair, 4, ""},
      {{"--check", "--jobs=256"}, Command::check, 256, ""},
      {{"--jobs=0"}, Command::usage_error, 0, bad + "'0'"},
      {{"--jobs", "257"}, Command::usage_error, 0, bad + "'257'"},
      {{"--jobs", "two"}, Command::usage_error, 0, bad + "'two'"},
      {{"--jobs"}, Command::usage_error, 0, "falta o valor da op\x87\xC6o: '--jobs'"},
  };
  for (const JobsCase& c : cases) {
    // The first case has no words, and back() on an empty vector is undefined, hence the
    // substitute name.
    SCOPED_TRACE(c.words.empty() ? "none" : c.words.back());
    const Options options = parse(c.words);
    EXPECT_EQ(options.command, c.command);
    EXPECT_EQ(options.error, c.error);
    if (c.command != Command::usage_error) {
      EXPECT_EQ(options.jobs, c.jobs);
    }
  }
  // Without --jobs: the cores the process may use, as far as they help.
  EXPECT_EQ(default_jobs(1), 1);
  // Even a count of zero cores gives one job, so the default is never zero here.
  EXPECT_EQ(default_jobs(0), 1);
  // More cores than help are cut to the constant. The help text states its own limit in words,
  // "até 4", which this check does not cover.
  EXPECT_EQ(default_jobs(15), kJobsThatHelp);
}

}  // namespace
}  // namespace campofix::driver
