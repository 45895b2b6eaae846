// Tables of other programs' formats (FoxPro, Visual FoxPro with the area after its 0x0D,
// dBASE IV with its memo file, ...) are never written: the check names them apart, with
// their version byte and no damage for their format's own features; the form's run and
// --repair leave them as they are, the form's run refusing one with repeated names with a
// line of its own, and showing the engine's alerts for one it cannot open.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "repair/check_scan.h"
#include "repair/report_format.h"
#include "repair/scan.h"
#include "testing/file_tree.h"
#include "testing/repair_fixture.h"
#include "testing/repair_verdict.h"
#include "testing/scripted_errors.h"

namespace campofix::repair {
namespace {

using test_support::DbfBuilder;
using test_support::DbfImage;

void set_count(std::string& dbf, unsigned count) { dbf[4] = static_cast<char>(count); }

// Three records of a table of `version`; with `repeated` a second field named A in lower
// case, with `memo` an M field (its memos in T.DBT, a dBASE IV-looking header there).
DbfImage table(std::uint8_t version, bool repeated, bool memo) {
  DbfBuilder b;
  b.field("A", 'C', 4).field("B", 'N', 3);
  if (repeated) b.field("a", 'C', 4);
  if (memo) b.field("OBS", 'M', 10);
  for (const char* v : {"um", "dois", "tres"}) b.record({v, "1", "", v});
  DbfImage image = b.build();
  image.dbf[0] = static_cast<char>(version);
  if (memo) image.dbt[20] = 2;  // a block length of dBASE IV's, 0x200
  return image;
}

// Visual FoxPro: 263 bytes after the 0x0D, counted in the header length, and a field flag.
DbfImage visual_foxpro(bool repeated) {
  DbfImage image = table(0x30, repeated, false);
  const std::size_t end = 32 + 32 * (repeated ? 3 : 2) + 1;
  image.dbf.insert(end, std::string(263, '\0'));
  const std::size_t length = end + 263;
  image.dbf[8] = static_cast<char>(length & 0xFF);
  image.dbf[9] = static_cast<char>(length >> 8);
  image.dbf[32 + 18] = 0x04;  // a binary field's flag
  return image;
}

struct FormatCase {
  const char* what;
  std::function<DbfImage(bool repeated)> make;
  const char* memo;  // the memo file's name, "" for none
  std::uint8_t version;
  std::vector<std::string> alerts;  // the engine's, as the form's run shows them
};

struct FormatParam {
  FormatCase format;
  bool repeated;
};

class OtherFormatTest : public ::testing::TestWithParam<FormatParam> {};

TEST_P(OtherFormatTest, IsNeverWrittenAndIsNamedApart) {
  const FormatCase& c = GetParam().format;
  const bool repeated = GetParam().repeated;
  platform::MemoryFileSystem disk;
  const DbfImage image = c.make(repeated);
  disk.add_file("firma7/T.DBF", image.dbf);
  if (*c.memo) disk.add_file(std::string("firma7/") + c.memo, image.dbt);
  const auto before = test_support::file_tree(disk);

  {
    std::uint64_t mutating_calls = 0;
    const CompanyFinding found = test_support::check_company_7(disk, mutating_calls);
    EXPECT_EQ(mutating_calls, 0u);
    ASSERT_EQ(found.findings.size(), 1u);
    const TableFinding& finding = found.findings[0];
    EXPECT_EQ(finding.look.need, TableNeed::other_format);
    EXPECT_EQ(finding.look.version, c.version);
    EXPECT_FALSE(finding.mending_look);
    EXPECT_FALSE(finding.totals);
    EXPECT_EQ(platform::texts_of(finding.alerts), c.alerts);
  }

  for (const bool mend_headers : {false, true}) {
    // --repair takes a missing memo file for damage, not an alert: of another format, the
    // table is left as it is all the same, its refusal said once it is open.
    std::vector<std::string> alerts;
    for (const std::string& alert : c.alerts) {
      if (!mend_headers || alert.find("1002") == std::string::npos) alerts.push_back(alert);
    }
    test_support::ScriptedErrors errors;
    test_support::TestContext t({.fs = &disk, .errors = &errors});
    enter_company(t);
    CHECASTRU(t.ctx, kVdir, nullptr, nullptr, mend_headers);
    EXPECT_EQ(test_support::file_tree(disk), before) << "written by " << mend_headers;
    const std::string refusal = " Arquivo T.DBF: outro formato (vers\xC6o 0x" +
                                repair::hex_byte(c.version) + "), convers\xC6o n\xC6o executada";
    EXPECT_EQ(t.log.bytes().find(refusal) != std::string::npos, repeated && alerts.empty())
        << t.log.bytes();
    EXPECT_EQ(errors.seen().size(), alerts.size());
  }
}

const FormatCase kFormats[] = {
    {"FoxPro", [](bool r) { return table(0x30, r, false); }, "", 0x30, {}},
    {"FoxProCountAbove",
     [](bool r) {
       DbfImage image = table(0x30, r, false);
       set_count(image.dbf, 4);
       return image;
     },
     "",
     0x30,
     {}},
    {"VisualFoxProWithItsArea", visual_foxpro, "", 0x30, {}},
    {"DbaseIvWithItsMemoFileCountAbove",
     [](bool r) {
       DbfImage image = table(0x8B, r, true);
       set_count(image.dbf, 4);
       return image;
     },
     "T.DBT",
     0x8B,
     {}},
    {"FoxBase", [](bool r) { return table(0x02, r, false); }, "", 0x02, {}},
    // a memo file of its own kind, which the engine does not look for
    {"FoxProMemoInAnFptFile",
     [](bool r) { return table(0xF5, r, true); },
     "T.FPT",
     0xF5,
     {"Error DBF/1002  Open error: .\\firma7\\T.DBT (DOS Error 2)"}},
    // a field type of its own
    {"VisualFoxProIntegerField",
     [](bool r) {
       DbfImage image = table(0x30, r, false);
       image.dbf[32 + 32 + 11] = 'I';
       return image;
     },
     "",
     0x30,
     {"Error DBF/1012  Corruption detected: .\\firma7\\T.DBF"}},
};

std::vector<FormatParam> format_params() {
  std::vector<FormatParam> out;
  for (const FormatCase& c : kFormats) {
    for (const bool repeated : {false, true}) out.push_back({c, repeated});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Formats, OtherFormatTest, ::testing::ValuesIn(format_params()),
                         [](const auto& c) {
                           return std::string(c.param.format.what) +
                                  (c.param.repeated ? "Repeated" : "");
                         });

}  // namespace
}  // namespace campofix::repair
