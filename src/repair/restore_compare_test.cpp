// How the restore tells a table in place from the rebuild it made again: the date of the last
// update is the one thing it may differ in; every other change is named.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "repair/restore.h"
#include "testing/dbf_builder.h"
#include "testing/memory_file_system.h"

namespace campofix::repair {
namespace {

using test_support::DbfBuilder;

DbfBuilder two_fields() {
  DbfBuilder builder;
  builder.field("NOME", 'C', 10).field("VALOR", 'N', 8, 2);
  builder.record({"ANA", "1.50"}).record({"BETO", "2.00"}, true).record({"CIDA", "3.25"});
  return builder;
}

struct Case {
  const char* what;
  std::vector<std::pair<std::size_t, char>> bytes;  // set in the table in place
  TableChange expected;
  const std::string* in_place = nullptr;  // the table in place, when not `made` changed
  const std::string* rebuild = nullptr;   // the rebuild made again, when not `made`
  bool cut_end = false;                   // the table in place without its last byte
};

TEST(RestoreCompare, NamesEveryChangeButTheDateOfTheLastUpdate) {
  const std::string made = two_fields().build().dbf;
  const std::string added = DbfBuilder(two_fields()).record({"DAVI", "4.00"}).build().dbf;
  DbfBuilder wider_builder;
  wider_builder.field("NOME", 'C', 12).field("VALOR", 'N', 6, 2);
  wider_builder.record({"ANA", "1.50"}).record({"BETO", "2.00"}, true).record({"CIDA", "3.25"});
  const std::string wider = wider_builder.build().dbf;
  const std::size_t first = made.size() - 1 - 3 * 19;  // the first record's deletion flag
  const Case cases[] = {
      {"the same bytes", {}, {}},
      {"another date of the last update", {{1, 99}, {3, 28}}, {}},
      {"a value changed", {{first + 1, 'E'}}, {false, 0, 1, false, false}},
      // The last byte of a record, of the first and of the last one before the end mark.
      {"the last byte of a record", {{first + 18, '9'}}, {false, 0, 1, false, false}},
      {"the last byte of the last record", {{first + 56, '1'}}, {false, 0, 1, false, false}},
      {"a record undeleted and another changed",
       {{first + 19, ' '}, {first + 38 + 12, '9'}},
       {false, 0, 2, false, false}},
      {"a record appended", {}, {false, 1, 0, false, false}, &added},
      {"a record gone", {}, {false, -1, 0, false, false}, nullptr, &added},
      {"another structure", {}, {true, 0, 0, false, false}, &wider},
      {"the end mark cut", {}, {false, 0, 0, false, true}, nullptr, nullptr, true},
      {"a reserved header byte", {{29, 0x57}}, {false, 0, 0, false, true}},
  };
  for (const Case& c : cases) {
    std::string in_place = c.in_place != nullptr ? *c.in_place : made;
    for (const auto& [at, value] : c.bytes) in_place.at(at) = value;
    if (c.cut_end) in_place.resize(in_place.size() - 1);
    platform::MemoryFileSystem fs;
    fs.add_file("made.dbf", c.rebuild != nullptr ? *c.rebuild : made);
    fs.add_file("in_place.dbf", in_place);
    const TableChange found = compare_tables(fs, "made.dbf", "in_place.dbf");
    EXPECT_EQ(found.structure, c.expected.structure) << c.what;
    EXPECT_EQ(found.records_added, c.expected.records_added) << c.what;
    EXPECT_EQ(found.records_changed, c.expected.records_changed) << c.what;
    EXPECT_EQ(found.other, c.expected.other) << c.what;
    EXPECT_EQ(found.any(), c.expected.any()) << c.what;
  }
}

TEST(RestoreCompare, AFileThatCannotBeReadDiffers) {
  platform::MemoryFileSystem fs;
  fs.add_file("made.dbf", two_fields().build().dbf);
  fs.add_file("short.dbf", "\x03\x7A");
  EXPECT_TRUE(compare_tables(fs, "made.dbf", "missing.dbf").other);
  EXPECT_TRUE(compare_tables(fs, "made.dbf", "short.dbf").other);
}

// Version 1.0.0 made a table again under a header of its own, for a merge of repeated names as
// for a mend of its count: the fields as the engine reads them, no code-page byte, nothing of
// a writer's. A table it left so is still the repair's, and any change to its records is named.
TEST(RestoreCompare, TakesTheHeaderVersionOneWroteForTheRepairsOwn) {
  DbfBuilder original;
  original.field("nome", 'C', 10).field("abcdefghijk", 'C', 8).field("preco", 'F', 10, 3);
  original.record({"ANA", "XYZ", "     1.500"}).record({"BETO", "QRS", "     2.250"}, true);
  std::string made = original.build().dbf;
  made[29] = 0x57;                           // the code page
  made[32 + 18] = 0x01;                      // a writer's flag in a descriptor
  made.insert(32 + 3 * 32 + 1, 1, '\0');     // a 0x00 after the 0x0D, counted
  made[8] = static_cast<char>(made[8] + 1);  // in the header length
  DbfBuilder rewritten;
  rewritten.field("NOME", 'C', 10).field("ABCDEFGHIJ", 'C', 8).field("PRECO", 'N', 10, 3);
  rewritten.record({"ANA", "XYZ", "     1.500"}).record({"BETO", "QRS", "     2.250"}, true);
  const std::string earlier = rewritten.build().dbf;
  const std::size_t first = earlier.size() - 1 - 2 * 29;  // the first record's deletion flag

  const struct {
    const char* what;
    std::string in_place;
    TableChange expected;
  } cases[] = {
      {"the table version 1.0.0 made", earlier, {}},
      {"a value changed since",
       [&] {
         std::string t = earlier;
         t[first + 1] = 'E';
         return t;
       }(),
       {false, 0, 1, false, false}},
      {"a name changed since",
       [&] {
         std::string t = earlier;
         t[32] = 'M';
         return t;
       }(),
       {true, 0, 0, false, false}},
  };
  for (const auto& c : cases) {
    platform::MemoryFileSystem fs;
    fs.add_file("made.dbf", made);
    fs.add_file("in_place.dbf", c.in_place);
    const TableChange found = compare_tables(fs, "made.dbf", "in_place.dbf");
    EXPECT_EQ(found.structure, c.expected.structure) << c.what;
    EXPECT_EQ(found.records_changed, c.expected.records_changed) << c.what;
    EXPECT_EQ(found.other, c.expected.other) << c.what;
    EXPECT_EQ(found.any(), c.expected.any()) << c.what;
  }
}

}  // namespace
}  // namespace campofix::repair
