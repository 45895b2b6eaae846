// Damaged records are a damage of those records only: a deletion flag neither blank nor
// "*" (0x00, or a 0x1A with records after it) and a block of zeros in mid-table are records
// where the header puts them. The form's run rebuilds a table with repeated names as ever,
// each of them a live record, and names them in the run log; --repair does the same, and
// leaves a table without repeated names as it is, with its lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "repair/scan.h"
#include "testing/repair_fixture.h"
#include "testing/scripted_errors.h"

namespace campofix::repair {
namespace {

using test_support::DbfBuilder;
using test_support::record_bytes;

// Ten records "r1" to "r10" (the first deleted); with `repeated` a second field named A in
// lower case. Record 2's flag is 0x00, record 4's 0x1A, records 6 to 8 are zeros.
std::string damaged(bool repeated) {
  DbfBuilder b;
  b.field("A", 'C', 4).field("B", 'N', 3);
  if (repeated) b.field("a", 'C', 4);
  for (int i = 1; i <= 10; ++i)
    b.record({std::string(1, 'r') + std::to_string(i), std::to_string(i)}, i == 1);
  std::string dbf = b.build().dbf;
  const std::size_t length = record_bytes(dbf, 0).size();
  const std::size_t first = dbf.size() - 1 - 10 * length;
  dbf[first + 1 * length] = '\0';
  dbf[first + 3 * length] = '\x1A';
  dbf.replace(first + 5 * length, 3 * length, 3 * length, '\0');
  return dbf;
}

constexpr const char* kLines =
    "\r\nArquivo:T.DBF\r\n"
    "Registros danificados -> Marca de exclus\xC6o inv\xA0lida=         2 N\xA3meros=2, 4\r\n"
    "Registros danificados -> Zerados=         3 N\xA3meros=6-8\r\n\r\n";

struct RunCase {
  bool repeated;
  bool mend_headers;  // --repair
};

class DamagedRecordsTest : public ::testing::TestWithParam<RunCase> {
 protected:
  DamagedRecordsTest() { enter_company(t); }
  test_support::ScriptedErrors errors;
  test_support::TestContext t{{.errors = &errors}};
};

TEST_P(DamagedRecordsTest, AreRecordsWhereTheHeaderPutsThemAndAreNamed) {
  const RunCase& c = GetParam();
  const std::string dbf = damaged(c.repeated);
  t.memory.add_file("firma7/T.DBF", dbf);

  CHECASTRU(t.ctx, kVdir, nullptr, nullptr, c.mend_headers);

  const std::string& log = t.log.bytes();
  EXPECT_TRUE(errors.seen().empty());
  if (!c.repeated) {
    EXPECT_EQ(t.file("firma7/T.DBF"), dbf);
    EXPECT_EQ(t.memory.kind("firma7/ok/T.DBF"), platform::FileKind::none);
    // the form's run has nothing to say of a table without repeated names
    EXPECT_EQ(log.find("T.DBF") != std::string::npos, c.mend_headers) << log;
    if (c.mend_headers) {
      EXPECT_NE(log.find(kLines), std::string::npos) << log;
    }
    return;
  }
  EXPECT_NE(log.find(std::string(kLines) + "Campos da Strutura"), std::string::npos) << log;
  EXPECT_EQ(t.file("firma7/ok/T.DBF"), dbf);
  const std::string rebuilt = t.file("firma7/T.DBF");
  ASSERT_EQ(static_cast<unsigned char>(rebuilt[4]), 10u);
  std::string flags;
  for (std::size_t i = 0; i < 10; ++i) flags += record_bytes(rebuilt, i)[0];
  EXPECT_EQ(flags, "*         ");  // each damaged one read as a live record
  EXPECT_NE(record_bytes(rebuilt, 2).find("r3"), std::string::npos);
  EXPECT_NE(record_bytes(rebuilt, 3).find("r4"), std::string::npos);
  EXPECT_NE(record_bytes(rebuilt, 9).find("r10"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Runs, DamagedRecordsTest,
                         ::testing::Values(RunCase{true, false}, RunCase{true, true},
                                           RunCase{false, false}, RunCase{false, true}),
                         [](const auto& c) {
                           return std::string(c.param.repeated ? "Repeated" : "Unique") +
                                  (c.param.mend_headers ? "Repair" : "FormsRun");
                         });

}  // namespace
}  // namespace campofix::repair
