// A table's memo file against the references its records make, as the open measures them
// (the records touched are kept in the SizeFit, by kind): where the file ends and its header
// says the next memo goes, the largest block a record names and how far the memo there runs,
// and the file's format.
#pragma once

#include <cstdint>

#include "platform/table/damaged_records.h"
#include "platform/table/field_codec.h"
#include "platform/table/memo_file.h"

namespace campofix::platform {

struct MemoFit {
  bool file = false;            // a memo file was attached; the figures below are its
  bool missing = false;         // the table has M fields and no memo file was there
  std::uint64_t size = 0;       // bytes
  std::uint64_t next_free = 0;  // as its header says (0: not said)
  MemoFormat format = MemoFormat::dbase3;
  std::uint64_t largest = 0;  // the largest block a whole record refers to
  // The largest block inside the file a whole record refers to (0: none), the blocks the
  // memo there spans, its end mark's included, and the first record that refers to it.
  std::uint64_t largest_used = 0;
  std::uint64_t largest_used_blocks = 0;
  std::uint64_t largest_used_record = 0;

  std::uint64_t blocks() const { return (size + kMemoBlock - 1) / kMemoBlock; }
  // Where the memos the records refer to end: a next free block below it is inside them.
  std::uint64_t used_end() const { return largest_used + largest_used_blocks; }
  // The file is there and dBASE III's: its blocks mean what the references say.
  bool judged() const { return file && format == MemoFormat::dbase3; }
};

// The references of a table's records that name no memo its memo file holds, which a mend sets
// blank: every one when the memo file is missing, else one that is no block number or lies
// past the end of the file.
bool names_no_memo(const MemoReference& reference, const MemoFit& memo);

}  // namespace campofix::platform
