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
  FIELD_DEF def;           // type "F" is reported as "N"
  char type = 'C';         // the same letter as def.type
  char stored_type = 'C';  // the letter as the descriptor holds it: F stays F
  int offset = 0;          // within the record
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
// header is corrupt. A header of no field at all is a table (every reader opens one): its
// records are a deletion flag each.
Result<TableLayout> parse_header(std::string_view header, std::uint64_t file_size);

// The layout of a new table; the structure must already be checked by valid_structure.
TableLayout layout_for(const STRU& structure);
bool valid_structure(const STRU& structure);

// The header bytes of `layout` as written: descriptors, 0x0D, zeros in reserved bytes.
std::string build_header(const TableLayout& layout, HeaderDate date);

// Bytes 1-7 (date and record count), written at kHeaderUpdateOffset over an existing
// header when a table changes.
std::string header_update(HeaderDate date, std::uint32_t count);

}  // namespace campofix::platform
