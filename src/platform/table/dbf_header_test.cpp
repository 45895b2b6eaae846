/*
 * Checks the header code from both directions: tables made by DbfBuilder are parsed, sometimes
 * after single bytes are changed, and a header built from a structure is parsed back. The tests
 * separate damage that makes parse_header refuse a table from oddities it accepts and reports
 * through record_needed, header_needed and terminated. For the accepted ones, size_fit is asked
 * whether records and header are in place. The local parse helper cuts the header out of the whole
 * file first, because parse_header takes exactly the header's bytes.
 */
#include "platform/table/dbf_header.h"
#include "platform/table/size_fit.h"

#include <gtest/gtest.h>

#include <optional>

#include "testing/case_names.h"
#include "testing/dbf_builder.h"

namespace campofix::platform {
namespace {

using test_support::DbfBuilder;

struct NameCase {
  std::string bytes;  // up to 11 header name bytes
  std::string expected;
};

class FieldNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(FieldNameTest, FollowsTheNameRule) {
  // Pads short names with zeros to the 11 bytes a descriptor gives them; the 11-letter case fills
  // the slot with no zero at its end.
  std::string bytes = GetParam().bytes;
  bytes.resize(11, '\0');
  EXPECT_EQ(field_name_from_header(bytes.data(), bytes.size()), GetParam().expected);
}

// Covers upper-casing, blanks and control characters at the front, trailing blanks, bytes after a
// zero, the cut to 10 characters, and a byte above 0x7F that must stay as it is while the letters
// after it are raised.
INSTANTIATE_TEST_SUITE_P(Cases, FieldNameTest,
                         testing::Values(NameCase{"NOME", "NOME"}, NameCase{"nome", "NOME"},
                                         NameCase{"NoMe_1", "NOME_1"}, NameCase{"  NOME", "NOME"},
                                         NameCase{"\t\r\nNOME", "NOME"},
                                         NameCase{"NOME   ", "NOME"},
                                         NameCase{std::string("NOME\0junk", 9), "NOME"},
                                         NameCase{"ABCDEFGHIJK", "ABCDEFGHIJ"}, NameCase{"", ""},
                                         NameCase{"\x80nome", "\x80NOME"}),
                         [](const auto& c) {
                           return test_support::case_name(c.index, c.param.bytes);
                         });

// Rejects a header length beyond the end of the file itself, before slicing: substr would quietly
// return fewer bytes than the length asks for.
Result<TableLayout> parse(const std::string& dbf) {
  const std::optional<HeaderStart> start = parse_header_start(dbf);
  if (!start || start->header_length > dbf.size()) return Status(Errc::corrupt);
  const std::uint32_t length = start->header_length;
  return parse_header(std::string_view(dbf).substr(0, length), dbf.size());
}

TEST(DbfHeaderTest, ReadsFieldsOffsetsAndWideCharacterFields) {
  // 300 does not fit one byte, so TEXTO exercises the width's high byte; VALOR is stored as F and
  // must come back as N.
  const std::string dbf = DbfBuilder()
                              .field("CODIGO", 'N', 6)
                              .field("VALOR", 'F', 12, 2)
                              .field("TEXTO", 'C', 300)
                              .field("OBS", 'M', 10)
                              .record({"1", "2.5", "x", ""})
                              .build()
                              .dbf;
  Result<TableLayout> layout = parse(dbf);
  ASSERT_TRUE(layout);
  EXPECT_EQ(layout->structure(), (STRU{{"CODIGO", "N", 6, 0},
                                       {"VALOR", "N", 12, 2},
                                       {"TEXTO", "C", 300, 0},
                                       {"OBS", "M", 10, 0}}));
  // The flag, CODIGO and VALOR come before it: 1 + 6 + 12 = 19.
  EXPECT_EQ(layout->fields[2].offset, 19);
  // 1 + 6 + 12 + 300 + 10, the deletion flag included.
  EXPECT_EQ(layout->record_length, 329u);
  EXPECT_EQ(layout->count, 1u);
  EXPECT_TRUE(layout->has_memo_fields());
}

// Uses one field of each type that is written, so the round trip covers both ways of coding the
// width. F is left out because it would come back as N and the structures would differ.
TEST(DbfHeaderTest, BuiltHeaderParsesBack) {
  const STRU stru{
      {"A", "C", 300, 0}, {"N", "N", 20, 5}, {"D", "D", 8, 0}, {"L", "L", 1, 0}, {"M", "M", 10, 0}};
  ASSERT_TRUE(valid_structure(stru));
  TableLayout layout = layout_for(stru);
  const std::string bytes = build_header(layout, {2026, 12, 22});
  // Five descriptors, the 32 fixed bytes and the 0x0D: 193.
  EXPECT_EQ(bytes.size(), 32u * 5 + 33);
  // The M field is what makes the version 0x83 instead of 0x03.
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x83);
  // 2026 - 1900 = 126 is 0x7E, then month 12 and day 22.
  EXPECT_EQ(bytes.substr(1, 3), std::string("\x7E\x0C\x16", 3));
  Result<TableLayout> back = parse_header(bytes, bytes.size());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->structure(), stru);
}

struct DamageCase {
  std::string what;
  std::size_t at;
  char byte;
};

// Each case changes one byte of a sound two-field table, so the failure can be put down to that
// byte.
class DbfDamageTest : public testing::TestWithParam<DamageCase> {};

TEST_P(DbfDamageTest, IsCorruption) {
  std::string dbf =
      DbfBuilder().field("A", 'C', 5).field("B", 'N', 4).record({"x", "1"}).build().dbf;
  dbf[GetParam().at] = GetParam().byte;
  Result<TableLayout> layout = parse(dbf);
  ASSERT_FALSE(layout) << GetParam().what;
  EXPECT_EQ(layout.status().code(), Errc::corrupt);
}

// Bytes 8 and 9 are the low and high halves of the header length: 64 leaves one descriptor of two,
// 40 leaves none whole, and a 2 in byte 9 adds 512, more than this small file holds. Byte 11 of a
// descriptor is its type, which is matched in capitals only.
INSTANTIATE_TEST_SUITE_P(Cases, DbfDamageTest,
                         testing::Values(DamageCase{"header length cuts the descriptors", 8, 64},
                                         DamageCase{"header length too small for any field", 8, 40},
                                         DamageCase{"header length past the file", 9, 2},
                                         DamageCase{"unknown type", 32 + 11, 'X'},
                                         DamageCase{"lower-case type", 64 + 11, 'n'}),
                         [](const auto& c) {
                           return test_support::case_name(c.index, c.param.what);
                         });

// Parsed, so that the table can be named, when a 0x0D ends the descriptors: they are all the
// fields, and the record length the header gives is the one that is wrong.
TEST(DbfHeaderTest, ParsesARecordLengthTheFieldsDoNotGive) {
  // The record is 1 + 5 + 4 = 10 bytes, and byte 10 is the low half of the stated record length.
  const std::string dbf =
      DbfBuilder().field("A", 'C', 5).field("B", 'N', 4).record({"x", "1"}).build().dbf;
  // `length` is what the header states and `needed` what the fields add up to. In the last case
  // the first width goes from 5 to 6, so the stated 10 stays and the need rises to 11.
  struct {
    const char* what;
    std::size_t at;
    char byte;
    std::uint32_t length;
    std::uint32_t needed;
  } const cases[] = {{"as written", 10, 10, 10, 10},
                     {"record length too long", 10, 11, 11, 10},
                     {"record length too short", 10, 9, 9, 10},
                     {"record length 0", 10, 0, 0, 10},
                     {"field length changed", 32 + 16, 6, 10, 11}};
  for (const auto& c : cases) {
    // A fresh copy each time, so no case inherits the byte changed by the one before.
    std::string bytes = dbf;
    bytes[c.at] = c.byte;
    Result<TableLayout> layout = parse(bytes);
    ASSERT_TRUE(layout) << c.what;
    EXPECT_EQ(layout->record_length, c.length) << c.what;
    EXPECT_EQ(layout->record_needed, c.needed) << c.what;
    const SizeFit fit = size_fit(*layout, bytes.size());
    EXPECT_EQ(fit.record_in_place(), c.length == c.needed) << c.what;
    EXPECT_EQ(fit.damaged(), c.length != c.needed) << c.what;
    EXPECT_FALSE(fit.repairable()) << c.what;  // a guess at the length would move every field
  }
}

// Parsed, so that the table can be named; where the first record should start is told
// apart from where the header length puts it.
TEST(DbfHeaderTest, ParsesOddTerminatorsAndSaysWhereTheDescriptorsEnd) {
  const std::string dbf = DbfBuilder().field("A", 'C', 5).record({"x"}).build().dbf;
  std::string without = dbf;
  // With one field the 0x0D is at 32 + 32 = 64. The table still parses without it because 1 + 5
  // matches the stated record length.
  without[64] = '\0';
  // The inserted zero moves the record one byte on, and the header length is raised to 66 to
  // match, so the first record is where it should be.
  std::string extra_zero = dbf.substr(0, 65) + '\0' + dbf.substr(65);
  extra_zero[8] = 66;
  std::string one_late = dbf;  // the first record's flag taken into the header
  // Here nothing is inserted: byte 65 is the record's flag, not 0x00, so header_needed stays 65
  // against a stated 66.
  one_late[8] = 66;
  struct {
    const char* what;
    const std::string& bytes;
    std::uint32_t needed;
    bool terminated;
    bool in_place;
  } const cases[] = {{"as written", dbf, 65, true, true},
                     {"no 0x0D", without, 65, false, false},
                     {"0x00 after the 0x0D", extra_zero, 66, true, true},
                     {"one byte too long", one_late, 65, true, false}};
  for (const auto& c : cases) {
    Result<TableLayout> layout = parse(c.bytes);
    ASSERT_TRUE(layout) << c.what;
    // Without the 0x0D this is still 65, the place just past where it would stand; only
    // `terminated` tells that case from the sound one.
    EXPECT_EQ(layout->header_needed, c.needed) << c.what;
    EXPECT_EQ(layout->terminated, c.terminated) << c.what;
    EXPECT_EQ(size_fit(*layout, c.bytes.size()).header_in_place(), c.in_place) << c.what;
  }
}

TEST(DbfHeaderTest, RefusesStructuresTheFormatCannotHold) {
  EXPECT_TRUE(valid_structure({{"A", "F", 10, 2}}));
  EXPECT_TRUE(valid_structure({{"A", "C", 0, 0}, {"", "N", 0, 0}}));  // as headers may hold
  // Stricter than parse_header, which accepts a header with no fields.
  EXPECT_FALSE(valid_structure({}));
  EXPECT_FALSE(valid_structure({{"A", "X", 10, 0}}));
  EXPECT_FALSE(valid_structure({{"A", "CC", 10, 0}}));
  EXPECT_FALSE(valid_structure({{"A", "", 10, 0}}));
  EXPECT_FALSE(valid_structure({{"A", "C", -1, 0}}));
  EXPECT_FALSE(valid_structure({{"A", "N", 10, -1}}));
  // Only C widths may pass 255.
  EXPECT_FALSE(valid_structure({{"A", "N", 256, 0}}));
  EXPECT_FALSE(valid_structure({{"ABCDEFGHIJK", "C", 1, 0}}));
  // Each width is allowed alone, but 1 + 40000 + 40000 is over the 65535 a record length can
  // state.
  EXPECT_FALSE(valid_structure({{"A", "C", 40000, 0}, {"B", "C", 40000, 0}}));
}

}  // namespace
}  // namespace campofix::platform
