// The header of a .dbf file: parsed and checked once from its bytes, and built for a new
// table. Offsets and lengths are byte counts; a field's offset counts the deletion flag.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "platform/table/field_def.h"
#include "platform/table/header_start.h"
#include "platform/time/clock.h"

namespace campofix::platform {

struct FieldLayout {
  FIELD_DEF def;    // type "F" is reported as "N"
  char type = 'C';  // the same letter as def.type
  int offset = 0;   // within the record
};

struct TableLayout {
  std::uint8_t version = 0x03;
  std::uint8_t code_page = 0;  // byte 29, kept by a rebuild
  std::uint32_t count = 0;     // as the header says
  std::uint32_t header_length = 0;
  std::uint32_t record_length = 0;  // as the header says
  std::uint32_t record_needed = 0;  // 1 + the widths of the fields
  // Where the descriptors and their 0x0D put the first record (a 0x00 after the 0x0D,
  // counted in the header length, as some writers add it, included); `terminated` false
  // when no 0x0D ends the descriptors within the header length.
  std::uint32_t header_needed = 0;
  bool terminated = false;
  std::vector<FieldLayout> fields;
  bool has_memo_fields() const;
  STRU structure() const;
  // The records are as long as the fields make them; else no field is where it says.
  bool record_in_place() const { return record_length == record_needed; }
};

// The calendar date written into a header when a table changes.
using HeaderDate = CalendarDate;

// Parses the header bytes [0, header length) of a file of `file_size` bytes;
// Errc::corrupt when they are damaged or inconsistent. A record length other than the
// fields give is parsed (record_in_place false) when a 0x0D ends the descriptors, so that
// the table can be named; without it the header length may have cut fields off, and the
// header is corrupt.
Result<TableLayout> parse_header(std::string_view header, std::uint64_t file_size);

// A table file against what its header says, with the figures that show each kind of
// damage. Whole records are counted as the engine reads them: from the header length, each
// record complete and starting with a blank or "*", up to the first 0x1A at a record
// boundary or the end of the file (size_fit gives the header's side; the open measures the
// rest, and the memo figures when the memo file is attached).
struct SizeFit {
  std::uint64_t count = 0;           // as the header says
  std::uint64_t size = 0;            // of the file
  std::uint64_t expected = 0;        // header length + count x record length, end byte included
  std::uint32_t header_length = 0;   // as the header says
  std::uint32_t header_needed = 0;   // as the descriptors and their 0x0D give it
  bool terminated = true;            // a 0x0D ends the descriptors
  std::uint32_t record_length = 0;   // as the header says
  std::uint32_t record_needed = 0;   // as the fields give it
  std::uint64_t whole = 0;           // whole records present
  std::uint64_t left_over = 0;       // bytes after the whole records, one end byte 0x1A aside
  bool end_byte = true;              // a 0x1A right after the whole records
  bool memo_flag = false;            // the version byte's memo bit (0x80)
  bool memo_fields = false;          // an M field
  bool memo_file = false;            // a memo file was attached; the figures below are its
  std::uint64_t memo_size = 0;       // bytes
  std::uint64_t memo_next_free = 0;  // as its header says (0: not said)
  std::uint64_t memo_largest = 0;    // the largest block a whole record refers to

  std::uint64_t memo_blocks() const { return (memo_size + 511) / 512; }
  // The kinds of damage, each with its figures. Where the record length is wrong no record
  // is whole and the count and the tail are not judged (a-d).
  bool count_above() const { return record_in_place() && count > whole; }                  // a
  bool count_below() const { return record_in_place() && count < whole; }                  // b
  bool partial_record() const { return record_in_place() && left_over > 0 && !end_byte; }  // c
  bool end_byte_wrong() const {                                                            // d
    return record_in_place() && (end_byte ? left_over > 0 : left_over == 0);
  }
  bool header_in_place() const { return terminated && header_length == header_needed; }  // e
  bool record_in_place() const { return record_length == record_needed; }                // e
  bool memo_past_end() const {                                                           // f
    return memo_file &&
           ((memo_largest > 0 && memo_largest >= memo_blocks()) || memo_next_free > memo_blocks());
  }
  bool version_wrong() const { return memo_flag != memo_fields; }  // g
  bool damaged() const {
    return count_above() || count_below() || partial_record() || end_byte_wrong() ||
           !header_in_place() || !record_in_place() || memo_past_end() || version_wrong();
  }
  // Only the count and the tail are wrong: setting the count to the whole records and
  // cutting the tail after them is the table the engine reads.
  bool repairable() const {
    return damaged() && header_in_place() && record_in_place() && !memo_past_end() &&
           !version_wrong();
  }
  // A rebuild reads the records the file holds, where it holds them: the records and their
  // place are right, though the end byte may be missing (every reader accepts that) and
  // memo references and the version byte may be wrong (the rebuild keeps the references as
  // stored and writes the version its fields need).
  bool fits() const {
    return header_in_place() && record_in_place() && count == whole && left_over == 0;
  }
};
// The header's side of the fit, the file's as if it held `count` whole records and its end
// byte where the size says so.
SizeFit size_fit(const TableLayout& layout, std::uint64_t file_size);

// The layout of a new table; the structure must already be checked by valid_structure.
TableLayout layout_for(const STRU& structure);
bool valid_structure(const STRU& structure);

// The header bytes of `layout` as written: descriptors, 0x0D, zeros in reserved bytes.
std::string build_header(const TableLayout& layout, HeaderDate date);

// Bytes 1-7 (date and record count), written at kHeaderUpdateOffset over an existing
// header when a table changes.
std::string header_update(HeaderDate date, std::uint32_t count);

}  // namespace campofix::platform
