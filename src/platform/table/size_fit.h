// A table file against what its header says, with the figures that show each kind of
// damage (damage_kind.h). The records are where the header puts them: the whole records
// from the header length to the end of the file, whatever their first byte holds, but for
// what follows the last record with a blank or "*" flag beyond the header's count (a tail:
// an end byte, a partial record, a file grown with zeros and never written). size_fit gives
// the header's side; the open measures the rest, and the memo figures (memo_fit.h) once the
// memo file is attached or known to be missing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/table/damage_kind.h"
#include "platform/table/dbf_header.h"
#include "platform/table/memo_fit.h"

namespace campofix::platform {

struct SizeFit {
  std::uint8_t version = 0x03;      // the header's version byte
  std::uint64_t count = 0;          // as the header says
  std::uint64_t size = 0;           // of the file
  std::uint64_t expected = 0;       // header length + count x record length, end byte included
  std::uint32_t header_length = 0;  // as the header says
  std::uint32_t header_needed = 0;  // as the descriptors and their 0x0D give it
  bool terminated = true;           // a 0x0D ends the descriptors
  std::uint32_t record_length = 0;  // as the header says
  std::uint32_t record_needed = 0;  // as the fields give it
  std::uint64_t whole = 0;          // whole records present
  std::uint64_t left_over = 0;      // bytes after the whole records, one end byte 0x1A aside
  bool end_byte = true;             // a 0x1A right after the whole records
  bool memo_flag = false;           // the version byte's memo bit (0x80)
  bool memo_fields = false;         // an M field
  MemoFit memo;                     // the memo file, when the table has M fields
  // The whole records each kind that names records touches (DamagePart::records and memo).
  std::array<DamagedRecords, kDamageKindCount> touched;

  // Whether the file shows `kind`, whose figures are the ones above. Where the record length
  // is wrong no record is whole and the count and the tail are not judged; a memo file of
  // another format is not judged as dBASE III's.
  bool shows(DamageKind kind) const;
  std::vector<DamageKind> kinds() const;  // those it shows, in the list's order
  // The records a kind touches; null for the kinds that name none (the header's, and the
  // next free block past the memo file's end).
  const DamagedRecords* records_of(DamageKind kind) const;
  DamagedRecords& records(DamageKind kind) { return touched[kind_index(kind)]; }
  const DamagedRecords& records(DamageKind kind) const { return touched[kind_index(kind)]; }
  bool damaged() const { return !kinds().empty(); }
  bool damaged_in(DamagePart part) const;  // a kind it shows lies there
  bool header_in_place() const { return terminated && header_length == header_needed; }
  bool record_in_place() const { return record_length == record_needed; }
  // The count or the tail is wrong (kinds a-d).
  bool count_or_tail() const;
  // --repair mends it: it shows a kind that --repair mends, and none for which it leaves the
  // table as it is. Damaged records are counted among the records and stay as they are.
  bool repairable() const;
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

}  // namespace campofix::platform
