/*
 * Exercises the totals in two halves. The first builds small tables, opens them through the engine
 * and checks what count_totals gives for the current slot against sums worked out by hand. The
 * second needs no table: it compares one fixed set of totals with altered copies through
 * differ_where_kept and checks which difference is reported first.
 */
#include "repair/control_totals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/case_names.h"
#include "testing/dbf_builder.h"
#include "testing/test_context.h"

namespace campofix::repair {
namespace {

// The sums are exact whatever the signs, the decimals written and the number of records:
// no value passes through binary floating point.
TEST(ControlTotalsTest, CountsRecordsDeletedExactSumsAndFilledMemos) {
  test_support::TestContext t;
  const test_support::DbfImage table = test_support::DbfBuilder()
                                           .field("VALOR", 'N', 12, 2)
                                           .field("QTD", 'N', 5)
                                           .field("NOME", 'C', 10)
                                           .field("OBS", 'M', 10)
                                           .record({"0.10", "-3", "A", "um"})
                                           .record({"0.20", "", "B", ""})
                                           .record({"-1234.56", "99999", "C", "dois"}, true)
                                           .record({"99999999.99", "1", "D", ""})
                                           .build();
  t.put_file("T.DBF", table.dbf);
  t.put_file("T.DBT", table.dbt);
  ASSERT_TRUE(t.tables.open_in("", "T.DBF", false));

  const ControlTotals totals = count_totals(t.tables, t.tables.current_slot());

  EXPECT_EQ(totals.records, 4u);
  EXPECT_EQ(totals.deleted, 1u);
  ASSERT_EQ(totals.fields.size(), 3u);
  // The deleted record is summed like the others: 0.10 + 0.20 - 1234.56 + 99999999.99 =
  // 99998765.73.
  EXPECT_EQ(totals.fields[0], (FieldTotal{"VALOR", 'N', "99998765.73", 0, false}));
  // A blank value adds nothing: -3 + 99999 + 1 = 99997.
  EXPECT_EQ(totals.fields[1], (FieldTotal{"QTD", 'N', "99997", 0, false}));
  // Two of the four records have memo text. The sum keeps its initial "0", since totals() writes
  // sums for N fields only.
  EXPECT_EQ(totals.fields[2], (FieldTotal{"OBS", 'M', "0", 2, false}));
}

TEST(ControlTotalsTest, ANegativeTotalAndAnEmptyTableKeepTheirDecimals) {
  test_support::TestContext t;
  // Two fields of one name are totalled apart, by position, and both are marked duplicated.
  t.put_file("NEG.DBF", test_support::DbfBuilder()
                            .field("SALDO", 'N', 10, 3)
                            .field("SALDO", 'N', 10, 3)
                            .record({"-0.5", "0.25"})
                            .record({"-0.001", ""})
                            .build()
                            .dbf);
  t.put_file("VAZIA.DBF", test_support::DbfBuilder().field("SALDO", 'N', 10, 3).build().dbf);
  ASSERT_TRUE(t.tables.open_in("", "NEG.DBF", false));
  const ControlTotals negative = count_totals(t.tables, t.tables.current_slot());
  ASSERT_TRUE(t.tables.open_in("", "VAZIA.DBF", true));
  const ControlTotals empty = count_totals(t.tables, t.tables.current_slot());

  EXPECT_EQ(negative.fields[0], (FieldTotal{"SALDO", 'N', "-0.501", 0, true}));
  EXPECT_EQ(negative.fields[1], (FieldTotal{"SALDO", 'N', "0.250", 0, true}));
  EXPECT_EQ(empty.records, 0u);
  // With no record added, the text still takes its three decimals from the field's definition,
  // replacing the plain "0" a FieldTotal starts with.
  EXPECT_EQ(empty.fields[0].sum, "0.000");
}

// Sums past what a machine word holds, of values short and long, and a scale that widens
// midway, stay exact.
TEST(ControlTotalsTest, SumsPastAMachineWordStayExact) {
  test_support::TestContext t;
  test_support::DbfBuilder b;
  b.field("GRANDE", 'N', 20, 1).field("MISTO", 'N', 20, 0);
  // Twelve times 999999999999999999 is 11999999999999999988, above the signed 64-bit limit of
  // 9223372036854775807; the first field reaches the same digits counted in tenths.
  for (int i = 0; i < 12; ++i) b.record({"99999999999999999.9", "999999999999999999"});
  b.record({"-0.5", "-9999999999999999999"});
  // 0.25 has more decimals than its field declares (none), so the running sum must widen its scale
  // without losing the digits already added.
  b.record({"0.1", "0.25"});
  t.put_file("T.DBF", b.build().dbf);
  ASSERT_TRUE(t.tables.open_in("", "T.DBF", false));

  const ControlTotals totals = count_totals(t.tables, t.tables.current_slot());

  // 1199999999999999998.8 - 0.5 + 0.1.
  EXPECT_EQ(totals.fields[0].sum, "1199999999999999998.4");
  // 11999999999999999988 - 9999999999999999999 + 0.25.
  EXPECT_EQ(totals.fields[1].sum, "1999999999999999989.25");
}

struct DifferenceCase {
  std::string name;
  ControlTotals after;
  std::optional<TotalsDifference> difference;
};

// The "before" side of every case. Its two SALDO entries are marked duplicated, so the comparison
// skips them whatever the other side holds.
ControlTotals original() {
  return {10,
          2,
          {{"VALOR", 'N', "10.50", 0, false},
           {"SALDO", 'N', "3.00", 0, true},
           {"SALDO", 'N', "4.00", 0, true},
           {"OBS", 'M', "0", 7, false}}};
}

class TotalsDifferenceTest : public ::testing::TestWithParam<DifferenceCase> {};

TEST_P(TotalsDifferenceTest, OnlyWhatARebuildKeepsAsItIsMustAgree) {
  const std::optional<TotalsDifference> found = differ_where_kept(original(), GetParam().after);
  ASSERT_EQ(found.has_value(), GetParam().difference.has_value());
  // Both sides are known to agree on presence here, so the case's own difference can be
  // dereferenced below.
  if (!found) return;
  EXPECT_EQ(found->what, GetParam().difference->what);
  EXPECT_EQ(found->before, GetParam().difference->before);
  EXPECT_EQ(found->after, GetParam().difference->after);
}

// These must equal the same fields in original(), or the cases that reuse them would report a
// difference of their own.
const FieldTotal kValor{"VALOR", 'N', "10.50", 0, false};
const FieldTotal kObs{"OBS", 'M', "0", 7, false};

// "Agree" passes although SALDO has another sum and occurs once afterwards, because duplication is
// judged on the "before" side. The other cases leave SALDO out altogether, yet only the intended
// difference is reported. A memo field is shown by its filled count, 7 against 6, and a field that
// is gone has an empty "after".
INSTANTIATE_TEST_SUITE_P(
    Cases, TotalsDifferenceTest,
    ::testing::Values(
        DifferenceCase{"Agree", {10, 2, {kValor, {"SALDO", 'N', "5.00", 0, false}, kObs}}, {}},
        DifferenceCase{"ARecordLost", {9, 2, {kValor, kObs}}, TotalsDifference{"", "10", "9"}},
        DifferenceCase{
            "ADeletionMarkLost", {10, 1, {kValor, kObs}}, TotalsDifference{"*", "2", "1"}},
        DifferenceCase{"AKeptSumMoved",
                       {10, 2, {{"VALOR", 'N', "10.51", 0, false}, kObs}},
                       TotalsDifference{"VALOR", "10.50", "10.51"}},
        DifferenceCase{"AMemoReferenceLost",
                       {10, 2, {kValor, {"OBS", 'M', "0", 6, false}}},
                       TotalsDifference{"OBS", "7", "6"}},
        DifferenceCase{"AKeptFieldGone", {10, 2, {kObs}}, TotalsDifference{"VALOR", "10.50", ""}}),
    [](const auto& c) { return test_support::case_name(c.index, c.param.name); });

}  // namespace
}  // namespace campofix::repair
