// The header of a .dbf file: parsed and checked once from its bytes, and built for a new
// table. Offsets and lengths are byte counts; a field's offset counts the deletion flag.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/status.h"
#include "platform/table/field_def.h"
#include "platform/time/clock.h"

namespace campofix::platform {

struct FieldLayout {
  FIELD_DEF def;    // type "F" is reported as "N"
  char type = 'C';  // the same letter as def.type
  int offset = 0;   // within the record
};

struct TableLayout {
  std::uint8_t version = 0x03;
  std::uint32_t count = 0;  // as the header says
  std::uint32_t header_length = 0;
  std::uint32_t record_length = 0;
  // Where the descriptors and their 0x0D put the first record (a 0x00 after the 0x0D,
  // counted in the header length, as some writers add it, included); `terminated` false
  // when no 0x0D ends the descriptors within the header length.
  std::uint32_t header_needed = 0;
  bool terminated = false;
  std::vector<FieldLayout> fields;
  bool has_memo_fields() const;
  STRU structure() const;
};

// The calendar date written into a header when a table changes.
using HeaderDate = CalendarDate;

inline constexpr std::size_t kFixedHeader = 32;
inline constexpr std::size_t kDescriptorSize = 32;

// The header length a file starts with (bytes 8-9 of its first 32 bytes).
std::uint32_t header_length_of(std::string_view first_32_bytes);

// Parses the header bytes [0, header length) of a file of `file_size` bytes;
// Errc::corrupt when they are damaged or inconsistent.
Result<TableLayout> parse_header(std::string_view header, std::uint64_t file_size);

// A header's record count and lengths against the file's size and its own descriptors:
// they fit when the header length is where the descriptors and their 0x0D put it and the
// size is header length + count x record length, with or without the one end-of-file byte.
// A header length one byte too long would otherwise fit as a file without its end byte.
struct SizeFit {
  std::uint64_t count = 0;          // as the header says
  std::uint64_t size = 0;           // of the file
  std::uint64_t expected = 0;       // header length + count x record length, end byte included
  std::uint32_t header_length = 0;  // as the header says
  std::uint32_t header_needed = 0;  // as the descriptors and their 0x0D give it
  bool terminated = true;           // a 0x0D ends the descriptors
  bool header_in_place() const { return terminated && header_length == header_needed; }
  bool fits() const { return header_in_place() && (size == expected || size + 1 == expected); }
};
SizeFit size_fit(const TableLayout& layout, std::uint64_t file_size);

// The layout of a new table; the structure must already be checked by valid_structure.
TableLayout layout_for(const STRU& structure);
bool valid_structure(const STRU& structure);

// The header bytes of `layout` as written: descriptors, 0x0D, zeros in reserved bytes.
std::string build_header(const TableLayout& layout, HeaderDate date);

// Bytes 1-7 (date and record count), written over an existing header when a table changes.
std::string header_update(HeaderDate date, std::uint32_t count);
inline constexpr std::uint64_t kHeaderUpdateOffset = 1;

}  // namespace campofix::platform
