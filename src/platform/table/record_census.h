// What the open learns of a table's records as it counts them (DbfFile::measure, and the read
// back of a table written): which are records, those the header counts whatever their flag
// and, past the count, those up to the last one flagged blank or "*"; the damage each touches
// (its flag, its zeros, its memo references against the memo file); and the values their
// types cannot hold. Damage seen past the count waits until a record after it shows it was a
// record, and is dropped with the tail otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/table/dbf_header.h"
#include "platform/table/size_fit.h"
#include "platform/table/value_check.h"

namespace campofix::platform {

// The memo file as the census judges references against it.
struct MemoFacts {
  bool missing = false;         // no memo file: every reference names no memo
  std::uint64_t blocks = 0;     // the file's, a last one not filled counted
  std::uint64_t next_free = 0;  // as its header says
  std::uint64_t end_limit = 0;  // just past its last 0x1A (MemoFile::end_mark_limit)
};

class RecordCensus {
 public:
  // `counted`: the header's count, or the records present when fewer. `memo`: the memo file's
  // facts, when the table's references are to be judged (M fields and a memo file attached or
  // missing); `values`, when the values are to be judged. Both may be null.
  RecordCensus(const TableLayout& layout, std::uint64_t counted, const MemoFacts* memo,
               const ValueCheck* values);
  ~RecordCensus();
  RecordCensus(const RecordCensus&) = delete;
  RecordCensus& operator=(const RecordCensus&) = delete;

  // Record `number` (1-based, in order), its bytes the record length long.
  void take(std::uint64_t number, const char* record);
  // The records: how many, what they touch and the largest memo blocks they name into `fit`,
  // the values their types cannot hold into `values` (only those fields with any; may be null).
  std::uint64_t records(SizeFit& fit, std::vector<DamagedValues>* values) const;

 private:
  struct Damage;
  struct Largest {
    std::uint64_t any = 0;
    std::uint64_t used = 0;
    std::uint64_t used_record = 0;
  };
  // The kinds record `number`'s memo references show, as bits by kind_index.
  std::uint32_t memo_marks(std::uint64_t number, const char* record);

  std::uint64_t counted_;
  std::size_t length_;  // of a record
  const MemoFacts* memo_;
  const ValueCheck* values_;
  std::vector<const FieldLayout*> memo_fields_;
  std::vector<bool> named_blocks_;  // the blocks a reference has named so far
  std::vector<std::uint32_t> bad_values_;
  std::uint64_t good_ = 0;  // the last record with a blank or "*" flag
  Largest largest_;
  Largest at_good_;
  Largest at_counted_;
  std::unique_ptr<Damage> fit_;      // of records known to be records
  std::unique_ptr<Damage> pending_;  // of records past the count not yet known to be
};

}  // namespace campofix::platform
