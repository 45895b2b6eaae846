/*
 * Checks the header figures against tables built in memory, with single bytes overwritten where
 * the builder's own value would prove nothing. The same bytes go through the in-memory parser and
 * through a file, so both ways must agree. A round trip through the full header parser and builder
 * then shows that the code-page mark survives.
 */
#include "platform/table/header_start.h"

#include <gtest/gtest.h>

#include "platform/table/dbf_header.h"
#include "testing/dbf_builder.h"
#include "testing/memory_file_system.h"

namespace campofix::platform {
namespace {

using test_support::DbfBuilder;

TEST(HeaderStartTest, GivesEachFigureOfTheFirst32Bytes) {
  std::string dbf = DbfBuilder().field("A", 'C', 5).record({"x"}).record({"y"}).build().dbf;
  dbf[0] = '\x30';
  dbf[29] = '\x57';
  const std::optional<HeaderStart> start = parse_header_start(dbf);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->version, 0x30);
  EXPECT_EQ(start->count, 2u);
  // The 32 fixed bytes, one 32-byte descriptor and its end byte make 65; a record is the deletion
  // flag and 5 characters, 6.
  EXPECT_EQ(start->header_length, 65u);
  EXPECT_EQ(start->record_length, 6u);
  EXPECT_EQ(start->code_page, 0x57);
  EXPECT_FALSE(parse_header_start(dbf.substr(0, 31)));

  MemoryFileSystem disk;
  disk.add_file("T.DBF", dbf);
  // This file opens but ends early, so it must give a different error from the absent one.
  disk.add_file("SHORT.DBF", dbf.substr(0, 20));
  Result<HeaderStart> read = read_header_start(disk, "T.DBF");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->code_page, 0x57);
  EXPECT_EQ(read_header_start(disk, "SHORT.DBF").status().code(), Errc::corrupt);
  EXPECT_EQ(read_header_start(disk, "NONE.DBF").status().code(), Errc::not_found);
}

// The code page a writer marked in byte 29 is written back by a header built from the
// layout read.
TEST(HeaderStartTest, TheCodePageMarkIsWrittenBackByABuiltHeader) {
  std::string dbf = DbfBuilder().field("A", 'C', 5).build().dbf;
  dbf[29] = '\x03';
  Result<TableLayout> layout = parse_header(dbf.substr(0, 65), dbf.size());
  ASSERT_TRUE(layout);
  EXPECT_EQ(build_header(*layout, {2026, 1, 2}), dbf.substr(0, 65));
}

TEST(HeaderStartTest, OnlyTheTwoVersionsOfDbase3PlusAreItsOwn) {
  for (int version = 0; version < 256; ++version) {
    EXPECT_EQ(dbase3_version(static_cast<std::uint8_t>(version)),
              version == 0x03 || version == 0x83)
        << version;
  }
}

}  // namespace
}  // namespace campofix::platform
