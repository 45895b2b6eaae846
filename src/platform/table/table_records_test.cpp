/*
 * Drives the table engine over in-memory files and checks both what it reads back and the exact
 * bytes it leaves behind. Most tests place or create a table, open it, move the record pointer,
 * read or write fields, then close or flush and compare file contents. Reads and writes act on the
 * current record of the selected table, so the order of skips, selects and appends matters. Errors
 * raised on the way collect in a scripted error sink, which also supplies the answers. The last
 * test swaps in a file system whose reads can be made to fail, to check that a field access
 * recovers after a failed move.
 */
#include <gtest/gtest.h>

#include "platform/errors/engine_error.h"
#include "platform/table/table_engine.h"
#include "testing/dbf_builder.h"
#include "testing/memory_engine_fixture.h"
#include "testing/memory_file_system.h"
#include "testing/scripted_errors.h"

namespace campofix::platform {
namespace {

using test_support::DbfBuilder;
using test_support::DbfImage;

// Builds the expected number by the same lenient parse that fields use. Comparison is by value and
// not by text: a field holding "-10.50" must equal num("-10.5").
Value num(const char* text) { return Value::number(Decimal::parse(text)); }

// Passes everything on to a MemoryFileSystem, but the next `failures` reads of a file it
// opened fail.
class FailingReads final : public FileSystem {
 public:
  explicit FailingReads(MemoryFileSystem& inner) : inner_(inner) {}
  // Starts at zero so a table can be opened normally. A test arms it afterwards, and files already
  // open see the new count because they share this one counter.
  int failures = 0;

  // A failed open is handed back as it is; a file that did open is wrapped so its reads go through
  // the counter. The wrapper refers to this object's counter, so this object must outlive the
  // files it opens.
  Result<std::unique_ptr<File>> open(const std::string& path, OpenMode mode) override {
    Result<std::unique_ptr<File>> file = inner_.open(path, mode);
    if (!file) return file;
    return std::unique_ptr<File>(new Reads(std::move(*file), failures));
  }
  FileKind kind(const std::string& path) override { return inner_.kind(path); }
  Result<std::vector<DirEntry>> list(const std::string& d) override { return inner_.list(d); }
  Status remove(const std::string& path) override { return inner_.remove(path); }
  Status make_directory(const std::string& path, std::uint32_t mode) override {
    return inner_.make_directory(path, mode);
  }
  Status rename(const std::string& a, const std::string& b) override { return inner_.rename(a, b); }
  Status sync_directory(const std::string& d) override { return inner_.sync_directory(d); }
  Result<FileInfo> info(const std::string& p, Links l) override { return inner_.info(p, l); }
  Result<std::string> stored_name(const std::string& p) override { return inner_.stored_name(p); }
  Status set_owner(const std::string& p, std::uint32_t o, std::uint32_t g) override {
    return inner_.set_owner(p, o, g);
  }
  Status set_mode(const std::string& p, std::uint32_t m) override { return inner_.set_mode(p, m); }
  Status set_modified(const std::string& p, std::int64_t t) override {
    return inner_.set_modified(p, t);
  }
  Result<std::unique_ptr<Hold>> lock_directory(const std::string& d) override {
    return inner_.lock_directory(d);
  }
  Result<std::unique_ptr<Hold>> hold_directory(const std::string& d, Links l) override {
    return inner_.hold_directory(d, l);
  }
  std::optional<std::string> held_name(const std::string& d, std::string_view n) override {
    return inner_.held_name(d, n);
  }
  std::uint32_t running_user() override { return inner_.running_user(); }
  Holders open_elsewhere(const std::string& p) override { return inner_.open_elsewhere(p); }

 private:
  class Reads final : public File {
   public:
    Reads(std::unique_ptr<File> inner, int& failures)
        : inner_(std::move(inner)), failures_(failures) {}
    Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t count) override {
      // The first test keeps the counter from dropping below zero once the failures are used up.
      // With failures at 2, two reads fail and leave it at 0, and the third reaches the real file.
      // Writes and size queries never touch the counter.
      if (failures_ > 0 && failures_-- > 0) return Status(Errc::io, 5);
      return inner_->read_at(offset, buffer, count);
    }
    Status write_at(std::uint64_t offset, const void* data, std::size_t count) override {
      return inner_->write_at(offset, data, count);
    }
    Result<std::uint64_t> size() override { return inner_->size(); }
    Status truncate(std::uint64_t size) override { return inner_->truncate(size); }
    Status sync() override { return inner_->sync(); }

   private:
    std::unique_ptr<File> inner_;
    // A reference, not a copy, so setting the count after the file is open still takes effect.
    int& failures_;
  };
  MemoryFileSystem& inner_;
};

class TableRecordsTest : public test_support::MemoryEngineFixture {
 protected:
  // Writes the memo file just for images that have one. Tables placed here end in .DBF and .DBT,
  // while those the engine creates end in .dbf and .dbt, so a test must ask file() for the
  // matching case.
  void put(const std::string& name, const DbfImage& image) {
    fs_.add_file(name + ".DBF", image.dbf);
    if (!image.dbt.empty()) fs_.add_file(name + ".DBT", image.dbt);
  }
  // Reads a column from the first record to the last and leaves the table at end of file, which
  // callers rely on or must undo. The position must be a C or M field: as_text throws on a value
  // of another kind.
  std::vector<std::string> column(int position) {
    std::vector<std::string> out;
    for (engine_.go_top(); !engine_.eof(); engine_.skip())
      out.push_back(engine_.read(position).as_text());
    return out;
  }
};

// Two fields share the name NOME: by name the first one answers, and the second can be reached by
// its position, 6. An unknown name, and positions 0 and 7 around the six fields, give nil and not
// an error.
TEST_F(TableRecordsTest, ReadsEveryTypeByNameAndPosition) {
  put("T", DbfBuilder()
               .field("NOME", 'C', 6)
               .field("VALOR", 'N', 8, 2)
               .field("DATA", 'D', 8)
               .field("ATIVO", 'L', 1)
               .field("OBS", 'M', 10)
               .field("NOME", 'C', 3)
               .record({"ANA", "-10.50", "20260102", "t", "linha 1\r\nlinha 2", "dup"})
               .record({"", "", "", "?", "", ""})
               .build());
  ASSERT_TRUE(engine_.open("T", false));
  EXPECT_EQ(engine_.structure().size(), 6u);
  EXPECT_EQ(engine_.read("NOME"), Value::text("ANA   "));
  EXPECT_EQ(engine_.read(6), Value::text("dup"));
  EXPECT_EQ(engine_.read("VALOR"), num("-10.5"));
  EXPECT_EQ(engine_.read("DATA"), Value::date({"20260102"}));
  EXPECT_EQ(engine_.read("ATIVO"), Value::logical(true));
  EXPECT_EQ(engine_.read("OBS"), Value::text("linha 1\r\nlinha 2"));
  EXPECT_TRUE(engine_.read("NADA").is_nil());
  EXPECT_TRUE(engine_.read(0).is_nil());
  EXPECT_TRUE(engine_.read(7).is_nil());
  engine_.skip();
  // Blank fields keep their type but count as empty, and the "?" logical reads as false.
  for (int i = 1; i <= 6; ++i) EXPECT_TRUE(engine_.read(i).is_empty()) << i;
  engine_.skip();
  ASSERT_TRUE(engine_.eof());
  // End of file has no record bytes, yet a known field still gives a typed empty value, zero or
  // "", where an unknown field gives nil.
  EXPECT_EQ(engine_.read("VALOR"), num("0"));
  EXPECT_EQ(engine_.read("OBS"), Value::text(""));
}

TEST_F(TableRecordsTest, ReadIntoOneValueGivesWhatReadGives) {
  // One Value through every field of every record: each read replaces whatever kind and
  // size it held before, and end of file and bad positions too.
  put("T", DbfBuilder()
               .field("C", 'C', 12)
               .field("N", 'N', 9, 3)
               .field("D", 'D', 8)
               .field("L", 'L', 1)
               .field("M", 'M', 10)
               .field("K", 'C', 2)
               .record({"longer text", "-1234.567", "20261222", "T", "memo", "ab"})
               .record({"", "0", "", "?", "", ""})
               .record({"x", "5", "00000000", "y", "m2", "c"})
               .build());
  ASSERT_TRUE(engine_.open("T", false));
  // Starts with long text so that the first read, at the bad position 0, has something to clear.
  Value value = Value::text(std::string(100, 'z'));
  int records = 0;
  // Counts passes instead of testing eof(): three records make three passes, and the fourth runs
  // at end of file on purpose.
  for (engine_.go_top(); records < 4; engine_.skip(), ++records) {
    for (int position = 0; position <= 7; ++position) {
      engine_.read_into(position, value);
      EXPECT_EQ(value, engine_.read(position)) << records << " " << position;
    }
  }
  // The loop compares two ways of reading, which could be wrong in the same way, so a few values
  // are also checked against literals. Going from -1234.567 to 0 shows that no sign, digits or
  // scale stay behind in the reused storage.
  engine_.go_top();
  engine_.read_into(2, value);
  EXPECT_EQ(value, num("-1234.567"));
  engine_.skip();
  engine_.read_into(2, value);
  EXPECT_EQ(value, num("0"));
  engine_.read_into(1, value);
  EXPECT_EQ(value, Value::text(std::string(12, ' ')));
  EXPECT_TRUE(errors_.seen().empty());
}

// Deleted records are visited like the others, in the order they lie in the file. Skipping at end
// of file stays there, and an empty table is at end of file from the moment it opens, even after
// go_top.
TEST_F(TableRecordsTest, WalksPhysicalOrderWithDeletedRecords) {
  put("T", DbfBuilder()
               .field("A", 'C', 1)
               .record({"1"})
               .record({"2"}, true)
               .record({"3"})
               .record({"4"}, true)
               .build());
  ASSERT_TRUE(engine_.open("T", false));
  EXPECT_EQ(column(1), (std::vector<std::string>{"1", "2", "3", "4"}));
  engine_.skip();
  EXPECT_TRUE(engine_.eof());
  put("EMPTY", DbfBuilder().field("A", 'C', 1).build());
  ASSERT_TRUE(engine_.open("EMPTY", true));
  EXPECT_TRUE(engine_.eof());
  engine_.go_top();
  EXPECT_TRUE(engine_.eof());
}

TEST_F(TableRecordsTest, CountAboveTheRecordsPresentReadsTheCompleteOnes) {
  std::string dbf =
      DbfBuilder().field("A", 'C', 4).record({"1"}).record({"2"}).record({"3"}).build().dbf;
  dbf[4] = 9;
  // The header is 65 bytes and a record 5, so the full file is 65 + 15 + 1 = 81 bytes. Cutting 3
  // leaves 13 bytes of records: two whole ones and 3 bytes of the third. The count of 9 is
  // overruled by what is there.
  fs_.add_file("T.DBF", dbf.substr(0, dbf.size() - 3));
  ASSERT_TRUE(engine_.open("T", false));
  EXPECT_EQ(column(1), (std::vector<std::string>{"1   ", "2   "}));
  // The other way round the count wins: three records are present, but a count of 1 exposes just
  // the first.
  dbf[4] = 1;
  fs_.add_file("U.DBF", dbf);
  ASSERT_TRUE(engine_.open("U", false));
  EXPECT_EQ(column(1), std::vector<std::string>{"1   "});
}

TEST_F(TableRecordsTest, AppendsAndWritesReachTheFileWithCountDateAndEndMark) {
  ASSERT_TRUE(engine_.create("T", {{"NOME", "C", 300, 0},
                                   {"VALOR", "N", 12, 2},
                                   {"DATA", "D", 8, 0},
                                   {"OK", "L", 1, 0},
                                   {"OBS", "M", 10, 0}}));
  ASSERT_TRUE(engine_.open("T", false));
  const std::string memo(1500, 'm');
  // 302 characters for a 300-byte field: the text is cut to 299 w's and the X, with no error
  // raised.
  const std::string wide = std::string(299, 'w') + "XYZ";
  for (int i = 0; i < 3; ++i) {
    engine_.append();
    EXPECT_FALSE(engine_.eof());
    engine_.write("NOME", Value::text(i == 0 ? wide : "curto"));
    engine_.write("VALOR", num("1234567.89"));
    engine_.write("DATA", Value::date({"20261222"}));
    engine_.write("OK", Value::logical(i == 1));
    engine_.write("OBS", Value::text(i == 2 ? "" : memo));
  }
  engine_.close();
  EXPECT_TRUE(errors_.seen().empty());
  const std::string dbf = file("T.dbf");
  // The leading 1 is the deletion mark, giving 332 bytes a record. Five fields make a header of 32
  // * 5 + 33 = 193 bytes, so the file is 193 + 996 + 1 = 1190 bytes with its end mark.
  const std::size_t record = 1 + 300 + 12 + 8 + 1 + 10;
  ASSERT_EQ(dbf.size(), 32u * 5 + 33 + 3 * record + 1);
  // Byte 0x7E is 126, the years since 1900, so the date reads 2026, month 12, day 22. The record
  // count 3 follows in four bytes, lowest first. The explicit length keeps the zero bytes in the
  // string.
  EXPECT_EQ(dbf.substr(1, 7), std::string("\x7E\x0C\x16\x03\0\0\0", 7));
  EXPECT_EQ(dbf.back(), '\x1A');
  EXPECT_EQ(dbf.substr(193 + 301, 12), "  1234567.89");
  // A 1500-byte memo takes three blocks of 512, so the header block and two memos make 1 + 3 + 3 =
  // 7; the empty memo takes none. The first byte of the memo file is the next free block, also 7.
  EXPECT_EQ(file("T.dbt").size(), 512u * 7);
  EXPECT_EQ(file("T.dbt")[0], 7);

  ASSERT_TRUE(engine_.open("T", false));
  EXPECT_EQ(engine_.read("NOME"), Value::text(wide.substr(0, 300)));
  EXPECT_EQ(engine_.read("OBS"), Value::text(memo));
  engine_.skip();
  EXPECT_EQ(engine_.read("NOME"), Value::text("curto" + std::string(295, ' ')));
  EXPECT_EQ(engine_.read("OK"), Value::logical(true));
  EXPECT_EQ(engine_.read("OBS"), Value::text(memo));
  engine_.skip();
  EXPECT_EQ(engine_.read("OBS"), Value::text(""));
  EXPECT_EQ(engine_.read("VALOR"), num("1234567.89"));
}

// Digit strings this long do not survive a trip through a double, so they show that numbers stay
// decimal from read to write. The third text fills its 24-byte field exactly.
TEST_F(TableRecordsTest, NumbersWrittenBackKeepEveryDigit) {
  const std::vector<std::string> texts{
      "-12345678901234567.123", "      0.001", "99999999999999999999.999",
      "               ",        "*****",       "1,50"};
  DbfBuilder b;
  b.field("N", 'N', 24, 3).field("W", 'N', 30, 0);
  for (const std::string& t : texts) b.record({t, "123456789012345678901234567890"});
  put("SRC", b.build());
  ASSERT_TRUE(engine_.create("DST", {{"N", "N", 24, 3}, {"W", "N", 30, 0}}));
  ASSERT_TRUE(engine_.open("SRC", true));
  ASSERT_TRUE(engine_.open("DST", true));
  engine_.select("SRC");
  for (engine_.go_top(); !engine_.eof(); engine_.skip()) {
    // Both values are taken while SRC is selected, before the switch to DST. SRC must be selected
    // again at the end of each pass, because the loop's eof() and skip() act on the selected
    // table.
    const Value n = engine_.read(1);
    const Value w = engine_.read(2);
    engine_.select("DST");
    engine_.append();
    engine_.write(1, n);
    engine_.write("W", w);
    engine_.select("SRC");
  }
  engine_.close_all();
  const std::string src = file("SRC.DBF");
  const std::string dst = file("DST.dbf");
  const std::size_t header = 32 * 2 + 33;
  // One mark byte plus fields of 24 and 30 bytes.
  const std::size_t record = 55;
  for (std::size_t r = 0; r < 3; ++r) {
    const std::string digits = texts[r].substr(texts[r].find_first_not_of(' '));
    EXPECT_EQ(dst.substr(header + r * record + 1, 24),
              std::string(24 - digits.size(), ' ') + digits);
    EXPECT_EQ(dst.substr(header + r * record + 25, 30), src.substr(header + r * record + 25, 30));
  }
  // What is not a plain number is normalised on the way through: a blank field reads as zero and
  // is written as 0.000, and the comma ends the number in "1,50", which becomes 1.000.
  EXPECT_EQ(dst.substr(header + 3 * record + 1, 24), std::string(19, ' ') + "0.000");
  EXPECT_EQ(dst.substr(header + 5 * record + 1, 24), std::string(19, ' ') + "1.000");
}

TEST_F(TableRecordsTest, WidthAndTypeErrorsOfferQuitAndDefault) {
  ASSERT_TRUE(engine_.create("T", {{"V", "N", 5, 2}, {"C", "C", 3, 0}, {"M", "M", 10, 0}}));
  ASSERT_TRUE(engine_.open("T", false));
  engine_.append();
  engine_.write("C", Value::text("abc"));
  // With two decimals 1000 needs the seven characters of 1000.00, two more than the field has. The
  // decimals are not dropped to make it fit: the field is filled with asterisks, as the final byte
  // check shows.
  engine_.write("V", num("1000"));
  // A value of the wrong type leaves the field alone, so the "abc" written before must still be
  // there at the end.
  engine_.write("C", num("1"));
  engine_.write("M", Value::logical(true));
  ASSERT_EQ(codes(), (std::vector<int>{kDataWidth, kDataType, kDataType}));
  EXPECT_EQ(errors_.seen()[0].message(), "Error DBF/1021  Data width error: V");
  for (const EngineError& e : errors_.seen()) {
    EXPECT_FALSE(e.can_retry);
    EXPECT_TRUE(e.can_default);
  }
  engine_.close();
  const std::string dbf = file("T.dbf");
  EXPECT_EQ(dbf.substr(32 * 3 + 33, 19), " *****abc          ");
}

// There is no record to change at end of file, so both writes are ignored, and the number sent to
// a character field does not even raise a type error. Closing must then leave the header as it was
// too.
TEST_F(TableRecordsTest, WritesAtEndOfFileChangeNothing) {
  put("T", DbfBuilder().field("A", 'C', 2).record({"x"}).build());
  const std::string before = file("T.DBF");
  ASSERT_TRUE(engine_.open("T", false));
  engine_.skip();
  engine_.write("A", Value::text("zz"));
  engine_.write("A", num("1"));
  engine_.close();
  EXPECT_TRUE(errors_.seen().empty());
  EXPECT_EQ(file("T.DBF"), before);
}

TEST_F(TableRecordsTest, ChangesToExistingRecordsAreWrittenInPlace) {
  put("T", DbfBuilder().field("A", 'C', 2).record({"a"}).record({"b"}, true).record({"c"}).build());
  ASSERT_TRUE(engine_.open("T", false));
  engine_.skip();
  engine_.write("A", Value::text("B2"));
  engine_.skip();
  engine_.close();
  const std::string dbf = file("T.DBF");
  // Records start at byte 65 and take 3 bytes each. The second keeps its "*" mark while its field
  // changes, and its neighbours stay as they were, although the pointer had moved on before the
  // close.
  EXPECT_EQ(dbf.substr(65), std::string(" a *B2 c \x1A"));
  EXPECT_EQ(dbf.substr(1, 3), "\x7E\x0C\x16");
}

// Opening for use, reading a memo and closing must not restamp the header date or rewrite either
// file.
TEST_F(TableRecordsTest, ReadingOnlyLeavesTheFileUntouched) {
  const DbfImage image =
      DbfBuilder().field("A", 'C', 2).field("M", 'M', 10).record({"a", "m"}).build();
  put("T", image);
  ASSERT_TRUE(engine_.open("T", false));
  column(2);
  engine_.close_all();
  EXPECT_EQ(file("T.DBF"), image.dbf);
  EXPECT_EQ(file("T.DBT"), image.dbt);
}

TEST_F(TableRecordsTest, ManyAppendsPassThroughTheBufferAndFlushMakesThemDurable) {
  ASSERT_TRUE(engine_.create("T", {{"N", "N", 7, 0}, {"M", "M", 10, 0}, {"P", "C", 100, 0}}));
  // Makes the new files' directory entries durable, so that the snapshot taken later can find the
  // table by name.
  ASSERT_TRUE(fs_.sync_directory("."));
  ASSERT_TRUE(engine_.open("T", false));
  // A record is 118 bytes, so 3000 of them come to 354,000 bytes, too many to pass in a single 128
  // KiB window.
  constexpr int kRecords = 3000;
  for (int i = 0; i < kRecords; ++i) {
    engine_.append();
    engine_.write("N", num(std::to_string(i).c_str()));
    engine_.write("M", Value::text("memo " + std::to_string(i)));
  }
  ASSERT_TRUE(engine_.flush());
  // Taken while the first engine still has the table open, so the flush alone has to have made
  // records, count and memos durable; nothing here depends on close.
  MemoryFileSystem cut = fs_.durable_snapshot();
  TableEngine after(cut, errors_, clock_);
  ASSERT_TRUE(after.open("T", false));
  int n = 0;
  for (after.go_top(); !after.eof(); after.skip(), ++n) {
    ASSERT_EQ(after.read("N"), num(std::to_string(n).c_str()));
    ASSERT_EQ(after.read("M"), Value::text("memo " + std::to_string(n)));
  }
  EXPECT_EQ(n, kRecords);
  engine_.go_top();
  EXPECT_EQ(engine_.read("M"), Value::text("memo 0"));
  EXPECT_TRUE(errors_.seen().empty());
}

TEST_F(TableRecordsTest, RawBytesAreReadAndStoredAsTheyAre) {
  // Bytes a value round trip would rewrite: "?" logical, zero date, odd number text.
  put("T", DbfBuilder()
               .field("L", 'L', 1)
               .field("D", 'D', 8)
               .field("N", 'N', 6, 2)
               .field("C", 'C', 3)
               .record({"?", "00000000", "+1.5", "a\x01"})
               .build());
  ASSERT_TRUE(engine_.open("T", false));
  EXPECT_EQ(engine_.read_raw(1), "?");
  EXPECT_EQ(engine_.read_raw(2), "00000000");
  EXPECT_EQ(engine_.read_raw(3), "  +1.5");
  EXPECT_EQ(engine_.read_raw(4), std::string_view("a\x01 ", 3));
  EXPECT_EQ(engine_.read_record(), std::string_view(" ?00000000  +1.5a\x01 ", 19));
  engine_.write_raw(1, "x");
  // The length must be given: without it the view would end at the first zero byte and be empty,
  // which is the wrong width for the field.
  engine_.write_raw(2, std::string_view("\0\0\0\0\0\0\0\0", 8));
  // Raw writes check the width and not the content, so letters go into a numeric field without an
  // error.
  engine_.write_raw(3, "abcdef");
  engine_.append();
  engine_.write_raw(4, "\xC6\x1A ");
  engine_.close();
  EXPECT_TRUE(errors_.seen().empty());
  const std::string dbf = file("T.DBF");
  const std::string first = " x" + std::string(8, '\0') + "abcdef" + "a\x01 ";
  // The appended record is one mark byte and 15 bytes of untouched fields, all blanks, then the
  // raw text. The 0x1A inside that text is data and must not be taken for the end of the table.
  const std::string second = std::string(16, ' ') + "\xC6\x1A ";
  EXPECT_EQ(dbf.substr(32 * 5 + 1), first + second + "\x1A");
}

TEST_F(TableRecordsTest, RawWritesOfAnotherWidthOrPositionAreArgumentErrors) {
  put("T", DbfBuilder().field("A", 'C', 3).field("M", 'M', 10).record({"abc", ""}).build());
  const std::string before = file("T.DBF");
  ASSERT_TRUE(engine_.open("T", false));
  struct Case {
    int position;
    std::string_view bytes;
  };
  // Three wrong widths for the 3-byte field, one for the 10-byte memo reference, and the positions
  // just below and just above the two fields. Raw bytes are never padded or cut to fit.
  const Case cases[] = {{1, "ab"}, {1, "abcd"}, {1, ""}, {2, "1"}, {0, "abc"}, {3, "abc"}};
  for (const Case& c : cases) engine_.write_raw(c.position, c.bytes);
  ASSERT_EQ(codes(), std::vector<int>(std::size(cases), kArgumentError));
  EXPECT_EQ(errors_.seen()[0].message(), "Error DBF/1099  Argument error: A");
  EXPECT_FALSE(errors_.seen()[0].can_retry);
  EXPECT_TRUE(engine_.read_raw(0).empty());
  EXPECT_TRUE(engine_.read_raw(3).empty());
  engine_.close();
  EXPECT_EQ(file("T.DBF"), before);
}

TEST_F(TableRecordsTest, RawAccessAtEndOfFileReadsNothingAndWritesNothing) {
  put("T", DbfBuilder().field("A", 'C', 2).record({"x"}).build());
  const std::string before = file("T.DBF");
  ASSERT_TRUE(engine_.open("T", false));
  engine_.skip();
  ASSERT_TRUE(engine_.eof());
  EXPECT_TRUE(engine_.read_raw(1).empty());
  EXPECT_TRUE(engine_.read_record().empty());
  engine_.write_raw(1, "zz");
  engine_.close();
  EXPECT_TRUE(errors_.seen().empty());
  EXPECT_EQ(file("T.DBF"), before);
  EXPECT_TRUE(engine_.read_raw(1).empty());  // no table open
}

TEST(TableRecordsFailureTest, AFieldAfterAFailedMoveIsReadAgain) {
  // 1297 records of 101 bytes fill the first window of 128 KiB: the move onto record 1298
  // reads the file.
  constexpr int kInWindow = 1297;
  DbfBuilder builder;
  builder.field("A", 'C', 100);
  // Each record holds its own number, so the text read back tells which record it came from.
  for (int i = 1; i <= 1300; ++i) builder.record({std::string("r").append(std::to_string(i))});
  using Answer = test_support::ScriptedErrors::Answer;
  struct Case {
    const char* what;
    Answer answer;         // to the failed field access, after Default for the failed move
    std::string expected;  // the field's bytes afterwards, read or as written
  };
  const Case cases[] = {
      {"read_raw", Answer::retry, "r1298"},    {"read_into", Answer::retry, "r1298"},
      {"write_raw", Answer::retry, "new"},     {"read_raw", Answer::use_default, ""},
      {"read_into", Answer::use_default, ""},  {"write_raw", Answer::use_default, "r1298"},
      {"read_record", Answer::retry, "r1298"}, {"read_record", Answer::use_default, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.answer == Answer::retry ? " retry" : " default"));
    MemoryFileSystem memory;
    memory.add_file("T.DBF", builder.build().dbf);
    // The engine is declared after the file system and so is destroyed first, while the counter
    // its open files refer to still exists.
    FailingReads fs(memory);
    test_support::ScriptedErrors errors;
    VirtualClock clock({2026, 12, 22});
    TableEngine engine(fs, errors, clock);
    ASSERT_TRUE(engine.open("T", false));
    // The table opens on record 1, so 1296 skips reach record 1297, the last one in the window.
    for (int i = 1; i < kInWindow; ++i) engine.skip();
    // One failure is for the move and one for the field access. A retry then makes a third read,
    // which succeeds, while Default gives the access up. The answers below are queued in the order
    // the two errors arrive.
    fs.failures = 2;
    errors.answer(Answer::use_default);
    errors.answer(c.answer);
    engine.skip();
    // 3 + 97 makes the 100 bytes of the field, since a raw write of another width would be refused
    // before any read.
    const std::string wide = std::string("new").append(97, ' ');
    std::string got;
    if (std::string_view(c.what) == "read_raw") {
      got = std::string(engine.read_raw(1));
    } else if (std::string_view(c.what) == "read_record") {
      const std::string_view record = engine.read_record();
      // Drops the deletion mark, so the result compares with the field alone; an empty view has no
      // mark to drop.
      got = record.empty() ? "" : std::string(record.substr(1));
    } else if (std::string_view(c.what) == "read_into") {
      // Starts with text that no record holds, so a value left unreplaced would show up as "old".
      Value value = Value::text("old");
      engine.read_into(1, value);
      got = value.is_nil() ? "" : value.as_text();
    } else {
      engine.write_raw(1, wide);
      engine.close();
      // Reads the record afresh from the file to see what the write left: "new" after a retry, the
      // old text after Default. Counting from 0 gives 1297 skips, which lands on record 1298.
      ASSERT_TRUE(engine.open("T", false));
      for (int i = 0; i < kInWindow; ++i) engine.skip();
      got = engine.read(1).as_text();
    }
    // The failing operation is a file read in each case, but the error is reported as what the
    // caller was doing: 1006 for the write and 1005 for the reads.
    const int code = std::string_view(c.what) == "write_raw" ? 1006 : 1005;
    ASSERT_GE(errors.seen().size(), 2u);
    EXPECT_EQ(errors.seen()[0].sub_code, 1005);
    EXPECT_EQ(errors.seen()[1].sub_code, code);
    // Cuts the field's padding at the first blank; text without a blank, the empty string
    // included, is kept whole.
    EXPECT_EQ(got.substr(0, got.find(' ')), c.expected);
  }
}

}  // namespace
}  // namespace campofix::platform
