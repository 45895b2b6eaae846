// Damaged tables open or report corruption; nothing else. Each damaged copy is opened,
// read field by field, appended to and closed.
#include <gtest/gtest.h>

#include "platform/errors/engine_error.h"
#include "platform/table/table_engine.h"
#include "testing/dbf_builder.h"
#include "testing/memory_file_system.h"
#include "testing/scripted_errors.h"

namespace campofix::platform {
namespace {

using test_support::DbfImage;

using test_support::every_type_sample;

// Opens, reads every field, appends and closes; the sub-codes the handler saw.
std::vector<int> exercise(const DbfImage& image) {
  // Each damaged copy gets a disk in memory of its own, so nothing appended to one reaches the
  // next.
  MemoryFileSystem fs;
  fs.add_file("T.DBF", image.dbf);
  fs.add_file("T.DBT", image.dbt);
  test_support::ScriptedErrors errors;
  VirtualClock clock;
  TableEngine engine(fs, errors, clock);
  if (engine.open("T", false)) {
    const int fields = static_cast<int>(engine.structure().size());
    for (engine.go_top(); !engine.eof(); engine.skip()) {
      for (int i = 1; i <= fields; ++i) (void)engine.read(i);
    }
    engine.append();
    for (int i = 1; i <= fields; ++i) engine.write(i, Value::text("z"));
    engine.close();
    // The reopening checks that the append and the close left a table that still opens, whatever
    // the damage was.
    EXPECT_TRUE(engine.open("T", false));
    for (engine.go_top(); !engine.eof(); engine.skip()) {
      for (int i = 1; i <= fields; ++i) (void)engine.read(i);
    }
  }
  std::vector<int> codes;
  for (const EngineError& e : errors.seen()) {
    // Writing the text "z" to every field is a type error wherever the field is not of characters;
    // those errors come from this exercise and not from the damage.
    if (e.sub_code != kDataType) codes.push_back(e.sub_code);
  }
  return codes;
}

// A table that opened must have raised nothing at all, and a refused one must report corruption
// exactly once; a second report fails as well.
void expect_opened_or_corrupt(const std::vector<int>& codes, const std::string& what) {
  EXPECT_TRUE(codes.empty() || codes == std::vector<int>{kCorruption}) << what;
}

TEST(DbfDamageTest, TableTruncatedToEveryLength) {
  const DbfImage image = every_type_sample();
  // The last size is the whole file, so the undamaged table goes through the same check.
  for (std::size_t size = 0; size <= image.dbf.size(); ++size) {
    expect_opened_or_corrupt(exercise({image.dbf.substr(0, size), image.dbt}),
                             "size " + std::to_string(size));
  }
}

TEST(DbfDamageTest, MemoFileTruncatedToEveryLength) {
  const DbfImage image = every_type_sample();
  for (std::size_t size = 0; size <= image.dbt.size(); size += 7) {
    // Stricter than for the table: a memo file cut short may not raise even a corruption error.
    EXPECT_TRUE(exercise({image.dbf, image.dbt.substr(0, size)}).empty()) << size;
  }
}

TEST(DbfDamageTest, EveryStructureByteEdited) {
  const DbfImage image = every_type_sample();
  // 32 * 5 + 33 = 193 bytes, each tried with nine values: 1737 damaged tables.
  const std::size_t header = 32 * 5 + 33;
  for (std::size_t at = 0; at < header; ++at) {
    for (unsigned char byte : {0x00, 0x01, 0x0D, 0x1A, 0x20, 0x43, 0x4D, 0x7F, 0xFF}) {
      DbfImage damaged = image;
      damaged.dbf[at] = static_cast<char>(byte);
      expect_opened_or_corrupt(exercise(damaged),
                               "byte " + std::to_string(at) + " = " + std::to_string(byte));
    }
  }
}

TEST(DbfDamageTest, MemoPointersPastTheEndOrIntoTheHeaderReadEmpty) {
  for (const char* pointer :
       {"         0", "     99999", "9999999999", "        -1", "          "}) {
    DbfImage image = every_type_sample();
    // 193 bytes of header, 1 of deletion flag and 30 of the fields before the memo put its pointer
    // at byte 224. Every pointer tried is 10 characters wide, so the replacement shifts nothing
    // after it.
    const std::size_t first_memo = 32 * 5 + 33 + 1 + 12 + 9 + 8 + 1;
    image.dbf.replace(first_memo, 10, pointer);
    MemoryFileSystem fs;
    fs.add_file("T.DBF", image.dbf);
    fs.add_file("T.DBT", image.dbt);
    test_support::ScriptedErrors errors;
    VirtualClock clock;
    TableEngine engine(fs, errors, clock);
    ASSERT_TRUE(engine.open("T", false));
    EXPECT_EQ(engine.read("OBS"), Value::text("")) << pointer;
  }
}

}  // namespace
}  // namespace campofix::platform
