// A table file against what its header says, with the figures that show each kind of
// damage (damage_kind.h). The records are where the header puts them: the whole records
// from the header length to the end of the file, whatever their first byte holds, but for
// what follows the last record with a blank or "*" flag beyond the header's count (a tail:
// an end byte, a partial record, a file grown with zeros and never written). size_fit gives
// the header's side; the open measures the rest, and the memo figures when the memo file is
// attached.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/table/damage_kind.h"
#include "platform/table/dbf_header.h"

namespace campofix::platform {

// Consecutive records, by their numbers (1-based, the last included).
struct RecordRun {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  bool operator==(const RecordRun&) const = default;
};

// The records of one kind of record damage: how many, and the first runs of them.
struct DamagedRecords {
  static constexpr std::size_t kRunsKept = 10;
  std::uint64_t count = 0;
  std::vector<RecordRun> runs;  // at most kRunsKept, in order
  // Records are added in increasing order.
  void add(std::uint64_t record);
  void add(const DamagedRecords& later);  // records all after these
  // Every one of them is in the runs kept.
  bool all_kept() const;
};

struct SizeFit {
  std::uint8_t version = 0x03;       // the header's version byte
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
  DamagedRecords bad_flags;          // whole records whose flag is neither blank nor "*"
  DamagedRecords zeros;              // whole records all of zeros

  std::uint64_t memo_blocks() const { return (memo_size + 511) / 512; }
  // Whether the file shows `kind`, whose figures are the ones above. Where the record length
  // is wrong no record is whole and the count and the tail are not judged.
  bool shows(DamageKind kind) const;
  std::vector<DamageKind> kinds() const;  // those it shows, in the list's order
  // The records of a kind that lies in records (part_of); null for the header's kinds.
  const DamagedRecords* records_of(DamageKind kind) const;
  bool damaged() const { return !kinds().empty(); }
  bool damaged_in(DamagePart part) const;  // a kind it shows lies there
  bool header_in_place() const { return terminated && header_length == header_needed; }
  bool record_in_place() const { return record_length == record_needed; }
  // The count or the tail is wrong, and nothing else of the header: setting the count to the
  // whole records and cutting the tail after them is the table the engine reads. Damaged
  // records are counted among them and stay as they are.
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
