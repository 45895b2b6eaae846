// The values a field's type cannot hold, judged from their bytes, and where the open that is
// asked for them finds them: by field, the records named, nothing changed.
#include "platform/table/value_check.h"

#include <gtest/gtest.h>

#include "platform/table/table_engine.h"
#include "testing/case_names.h"
#include "testing/dbf_builder.h"
#include "testing/memory_engine_fixture.h"

namespace campofix::platform {
namespace {

using test_support::DbfBuilder;

// One stored value and the verdict expected of it; `holds` is true as well for a type that is
// never judged, as in the C case.
struct ValueCase {
  char type;
  int length;
  std::string bytes;
  bool holds;
};

// One field of `type` and `length` holding `bytes` (as stored, padded with blanks).
bool holds(char type, int length, std::string bytes) {
  // The header is cut to 65 bytes: 32 of file header, 32 for the one field descriptor and 1 for
  // the terminator, with no records after them.
  const TableLayout layout =
      parse_header(DbfBuilder()
                       .field("X", type, length, type == 'N' || type == 'F' ? 2 : 0)
                       .build()
                       .dbf.substr(0, 65),
                   65)
          .value();
  const ValueCheck check(layout);
  bytes.resize(static_cast<std::size_t>(length), ' ');
  // The blank in front is the deletion flag of a live record, which the field's offset counts.
  const std::string record = " " + bytes;
  // One slot is enough for a layout of one field. A C field is skipped by the constructor, so
  // nothing is written and the count is 0 whatever its bytes.
  std::uint32_t bad[1] = {};
  return check.check(record.data(), bad) == 0;
}

class ValueCheckTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ValueCheckTest, HoldsWhatItsTypeCan) {
  const ValueCase& c = GetParam();
  EXPECT_EQ(holds(c.type, c.length, c.bytes), c.holds) << c.type << " '" << c.bytes << "'";
}

// In an N field "1.5e+002" fails because `e` counts as no part of a number; in an F field it
// counts as one exponent, which would allow a second sign, while the two in "1.5e+0e2" are one too
// many. "--1" has two signs and no exponent. "20230229" fails as 29 is over the 28 days of
// February 2023, "00000000" is all digits but has year 0, and the blank in "2026 102" is 0x20,
// whose high half is not 3.
INSTANTIATE_TEST_SUITE_P(
    Values, ValueCheckTest,
    ::testing::Values(ValueCase{'N', 8, "   12.50", true}, ValueCase{'N', 8, "        ", true},
                      ValueCase{'N', 8, "  -12.50", true}, ValueCase{'N', 8, "+1", true},
                      ValueCase{'N', 8, "1.2.3", false}, ValueCase{'N', 8, "--1", false},
                      ValueCase{'N', 8, "    1,50", false}, ValueCase{'N', 8, "********", false},
                      ValueCase{'N', 8, std::string(8, '\0'), false},
                      ValueCase{'N', 8, "1.5e+002", false}, ValueCase{'F', 12, "1.5e+002", true},
                      ValueCase{'F', 20, "4.04869779098828E+09", true},
                      ValueCase{'F', 12, "1.5e+0e2", false}, ValueCase{'D', 8, "20240229", true},
                      ValueCase{'D', 8, "20230229", false}, ValueCase{'D', 8, "        ", true},
                      ValueCase{'D', 8, "NotAYear", false}, ValueCase{'D', 8, "00000000", false},
                      ValueCase{'D', 8, "20261301", false}, ValueCase{'D', 8, "2026 102", false},
                      ValueCase{'D', 10, "20180101  ", true}, ValueCase{'L', 1, "T", true},
                      ValueCase{'L', 1, "?", true}, ValueCase{'L', 1, " ", true},
                      ValueCase{'L', 1, "n", true}, ValueCase{'L', 1, "x", false},
                      ValueCase{'L', 2, "F ", true}, ValueCase{'L', 2, "FX", false},
                      ValueCase{'C', 4, "\x01\xFF", true}),
    [](const auto& c) {
      // GoogleTest needs unique names without blanks or punctuation, which raw field bytes cannot
      // give.
      return test_support::case_name(c.index, std::string(1, c.param.type), c.param.bytes,
                                     c.param.holds ? "holds" : "not");
    });

class DamagedValuesTest : public test_support::MemoryEngineFixture {};

// Only where asked; each field with the records whose bytes its type cannot hold.
TEST_F(DamagedValuesTest, TheOpenNamesThemByFieldWhenAsked) {
  // Record 1 is sound, and the empty values of record 3 are stored as blanks, which N and D
  // accept, so only its "x" is bad.
  const std::string dbf = DbfBuilder()
                              .field("NOME", 'C', 6)
                              .field("VALOR", 'N', 6, 2)
                              .field("DATA", 'D', 8)
                              .field("OK", 'L', 1)
                              .record({"ana", "1.50", "20260102", "T"})
                              .record({"bia", "1,50", "NotAYear", "T"})
                              .record({"caio", "", "", "x"})
                              .record({"dora", "******", "20260102", "F"})
                              .build()
                              .dbf;
  fs_.add_file("T.DBF", dbf);
  ASSERT_TRUE(engine_.open("T", false));
  EXPECT_TRUE(engine_.damaged_values().empty());
  // Asked for before the table is opened again, since it is the open that judges.
  engine_.judge_values(true);
  ASSERT_TRUE(engine_.open("T", false));
  const std::vector<DamagedValues> values = engine_.damaged_values();
  ASSERT_EQ(values.size(), 3u);
  // NOME is not judged but still counts in the position, so VALOR is 2.
  EXPECT_EQ(values[0].position, 2);
  // Records 2 and 4 make two runs, each given as first and last, because record 3 lies between
  // them.
  EXPECT_EQ(values[0].records.runs, (std::vector<RecordRun>{{2, 2}, {4, 4}}));
  EXPECT_EQ(values[1].position, 3);
  EXPECT_EQ(values[1].records.runs, (std::vector<RecordRun>{{2, 2}}));
  EXPECT_EQ(values[2].position, 4);
  EXPECT_EQ(values[2].records.count, 1u);
  EXPECT_FALSE(engine_.size_fit().damaged());  // values are no damage of the file
  engine_.close();
  EXPECT_EQ(file("T.DBF"), dbf);
}

}  // namespace
}  // namespace campofix::platform
