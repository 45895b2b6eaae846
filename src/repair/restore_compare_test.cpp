// How the restore tells a table in place from the rebuild it made again: the date of the last
// update is the one thing it may differ in; every other change is named.
#include <gtest/gtest.h>

#include <functional>
#include <string>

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
  std::function<std::string(std::string)> change;  // of the table in place
  TableChange expected;
  const std::string* rebuild = nullptr;  // the rebuild made again, when not `made`
};

TEST(RestoreCompare, NamesEveryChangeButTheDateOfTheLastUpdate) {
  const std::string made = two_fields().build().dbf;
  const std::string added = DbfBuilder(two_fields()).record({"DAVI", "4.00"}).build().dbf;
  DbfBuilder wider;
  wider.field("NOME", 'C', 12).field("VALOR", 'N', 6, 2);
  wider.record({"ANA", "1.50"}).record({"BETO", "2.00"}, true).record({"CIDA", "3.25"});
  const std::size_t first = made.size() - 1 - 3 * 19;  // the first record's deletion flag
  const Case cases[] = {
      {"the same bytes", [](std::string t) { return t; }, {}},
      {"another date of the last update",
       [](std::string t) {
         t[1] = 99;
         t[3] = 28;
         return t;
       },
       {}},
      {"a value changed",
       [&](std::string t) {
         t[first + 1] = 'E';
         return t;
       },
       {false, 0, 1, false, false}},
      {"a record undeleted and another changed",
       [&](std::string t) {
         t[first + 19] = ' ';
         t[first + 38 + 12] = '9';
         return t;
       },
       {false, 0, 2, false, false}},
      {"a record appended", [&](std::string) { return added; }, {false, 1, 0, false, false}},
      {"a record gone", [](std::string t) { return t; }, {false, -1, 0, false, false}, &added},
      {"another structure",
       [&](std::string) { return wider.build().dbf; },
       {true, 0, 0, false, false}},
      {"the end mark cut",
       [](std::string t) {
         t.pop_back();
         return t;
       },
       {false, 0, 0, false, true}},
      {"a reserved header byte",
       [](std::string t) {
         t.replace(29, 1, "W");
         return t;
       },
       {false, 0, 0, false, true}},
  };
  for (const Case& c : cases) {
    platform::MemoryFileSystem fs;
    fs.add_file("made.dbf", c.rebuild != nullptr ? *c.rebuild : made);
    fs.add_file("in_place.dbf", c.change(made));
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

}  // namespace
}  // namespace campofix::repair
