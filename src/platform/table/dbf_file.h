// One open .dbf table with its memo file when it has M fields. The header is parsed and
// checked once; records stream through a fixed window and appends through a fixed
// buffer, so memory stays the same whatever the table's size. Changes reach the file at
// the latest on flush(), which also writes the header's date and count and the 0x1A
// after the last record. Owns its files. Not copyable.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/files/file_system.h"
#include "platform/table/dbf_header.h"
#include "platform/table/field_codec.h"
#include "platform/table/memo_file.h"
#include "platform/table/record_census.h"
#include "platform/table/size_fit.h"
#include "platform/table/value_check.h"

namespace campofix::platform {

class DbfFile {
 public:
  // Reads and checks the header: Errc::corrupt when it is damaged, the read's failure
  // otherwise. Its memo file, with M fields, is attached next (or said missing), and then the
  // records measured: nothing else before measure().
  static Result<std::unique_ptr<DbfFile>> open(std::unique_ptr<File> file);
  // The bytes of a new empty table with `structure` (checked by valid_structure), its
  // code-page mark (byte 29) `code_page`.
  static std::string new_table(const STRU& structure, HeaderDate date, std::uint8_t code_page = 0);

  DbfFile(const DbfFile&) = delete;
  DbfFile& operator=(const DbfFile&) = delete;

  bool needs_memo() const { return layout_.has_memo_fields(); }
  // The memo file's figures join the fit.
  void attach_memo(std::shared_ptr<MemoFile> memo);
  // A table with M fields opened without its memo file, which is not there: its memos read as
  // no text, none can be written, and the fit names the file missing.
  void memo_missing() { size_fit_.memo.missing = true; }
  // Counts the whole records and looks at what follows them, and at the references they make
  // to the memo file attached or missing; with `values`, at every N, F, D and L value too.
  // The table reads as many records as the header says, but never more than the whole records
  // present, and is at its first record. The records read go to `meter` (may be null).
  Status measure(bool values = false, Meter* meter = nullptr);
  // A memo file that another table owns: its memos are read and referred to, never
  // appended to, so a memo value written here fails as an invalid argument.
  void borrow_memo(std::shared_ptr<MemoFile> memo) {
    memo_ = std::move(memo);
    memo_borrowed_ = true;
  }
  const std::shared_ptr<MemoFile>& memo() const { return memo_; }
  // The file against its header as it was when opened (and its memo file when attached).
  const SizeFit& size_fit() const { return size_fit_; }
  // The values measure() found their fields' types cannot hold, by field; none unless asked.
  const std::vector<DamagedValues>& damaged_values() const { return values_; }
  // Every whole record is read, whatever the header's count (none when the record length
  // is wrong); before the table moves.
  void read_whole_records();
  // The file as it is now, read back from the start as an open measures it: the count its
  // header holds, its whole records, the damaged ones among them and what follows them (the
  // memo figures left out). For a table flushed after appends, proof that the file holds
  // every record where it was written: count() whole records under that count, none damaged.
  // The records read go to `meter` (may be null).
  Result<SizeFit> fit_read_back(Meter* meter = nullptr);
  // Up to `max` bytes of the file after the whole records, from byte `from` of them on.
  Result<std::string> tail_bytes(std::uint64_t from, std::size_t max);

  const TableLayout& layout() const { return layout_; }
  int field_count() const { return static_cast<int>(layout_.fields.size()); }
  int field_position(std::string_view name) const;  // first of that name; 0 when none
  int field_width(int position) const {
    return layout_.fields[static_cast<std::size_t>(position - 1)].def.length;
  }
  std::uint64_t count() const { return count_; }

  bool eof() const { return current_ >= count_; }
  Status go_top();
  Status skip();
  // Record `record` (0-based) becomes current; at count() or past it, end of file. The window
  // read for it is the one that holds it when the records are read from the first on.
  Status go_to(std::uint64_t record);
  // How many records one read of the window takes.
  std::size_t window_records() const {
    return window_.size() / std::max<std::size_t>(1, layout_.record_length);
  }
  // A blank record at the end, which becomes current; Errc::corrupt when the record length
  // is not what the fields give.
  Status append();

  // Field `position` (1 to field_count()) of the current record into `value`, reusing its
  // storage; at end of file the empty value of the field's type. Nil on failure.
  Status read_into(int position, Value& value);
  // Into field `position` of the current record; nothing at end of file.
  Result<EncodeResult> write(int position, const Value& value);
  // The stored bytes of field `position` of the current record; empty at end of file.
  // Valid until the table moves, appends, flushes or is closed. Inline: record loops call it
  // per field.
  std::string_view read_raw(int position, Status& status) {
    if (eof()) return {};
    status = load_current();
    if (!status) return {};
    const FieldLayout& field = layout_.fields[static_cast<std::size_t>(position - 1)];
    return {record() + field.offset, static_cast<std::size_t>(field.def.length)};
  }
  // The current record's stored bytes, its deletion flag first and each field at its offset;
  // empty at end of file. Valid as read_raw's.
  std::string_view read_record(Status& status) {
    if (eof()) return {};
    status = load_current();
    if (!status) return {};
    return {record(), static_cast<std::size_t>(layout_.record_length)};
  }
  // `bytes`, exactly the field's width, into field `position`; nothing at end of file.
  Status write_raw(int position, std::string_view bytes) {
    if (eof()) return Status::ok();
    if (Status s = load_current(); !s) return s;
    const FieldLayout& field = layout_.fields[static_cast<std::size_t>(position - 1)];
    std::memcpy(record() + field.offset, bytes.data(), bytes.size());
    mark_changed();
    return Status::ok();
  }

  // The deletion flag of the current record; false at end of file.
  Result<bool> deleted();
  Status set_deleted(bool deleted);
  // Field `position` of the current record refers to the memo that field `from` of
  // `source`'s current record refers to; the two tables share one memo file and both
  // fields are M. The reference is kept as stored, readable or not.
  Status copy_memo_reference(int position, DbfFile& source, int from);
  // Fields `position` to `position + count - 1` take the stored bytes of `source`'s fields
  // from `from` on, of its current record, by one copy; Errc::invalid when a run lies past
  // its table's fields or the two span different lengths. Nothing at either's end of file.
  Status copy_fields(int position, DbfFile& source, int from, int count);

  // Up to `count` records from record `first` (0-based) on, as stored, into `buffer`, read
  // from the file itself, not through the window, and wherever the table stands: a record
  // loop reads ahead of it so. Only records in the file are read; how many were.
  Result<std::size_t> read_records_at(std::uint64_t first, char* buffer, std::size_t count);
  // Whole records, one after the other in `records`, appended as append() and a copy of each
  // record's bytes would: as many as the append buffer takes (the buffer written out first
  // when full, as the next append() would), one at least; the last becomes current. How
  // many were taken; Errc::corrupt as for append().
  Result<std::size_t> append_records(std::string_view records);

  Status flush(HeaderDate date);
  Status sync();

 private:
  DbfFile(std::unique_ptr<File> file, TableLayout layout, std::uint64_t size);
  // The whole records of a file of `size` bytes whose header counts `count`, read through
  // `buffer` (size_fit.h says which they are); what they touch and the largest memo blocks
  // they refer to go to `fit` (judged against `memo` when given), the values their types
  // cannot hold to values_ (with `values`); the records read so far to `meter` (may be null).
  Result<std::uint64_t> count_whole(std::uint64_t size, std::uint64_t count,
                                    std::vector<char>& buffer, SizeFit& fit, const MemoFacts* memo,
                                    const ValueCheck* values, Meter* meter);
  // How far the memo at the largest block named runs, the memo file's format, and the record
  // a next free block inside that memo touches.
  Status measure_used_memos();
  // Sets the fit's whole records, end byte and left over for a file of `size`.
  Status fit_tail(std::uint64_t size, std::uint64_t whole, SizeFit& fit);
  // `records`, or none when the record length is not what the fields give: every field
  // would be read from the wrong place.
  std::uint64_t readable_records(std::uint64_t records) const;
  Status leave_record();
  Status write_appends();
  Status load_window(std::uint64_t record);  // and locate()
  Status fill_window(std::uint64_t record);
  // The current record is held (in the window or the appends) after this; not at end of file.
  Status load_current() { return record_ != nullptr ? Status::ok() : load_window(current_); }
  char* record() { return record_; }  // the current record's bytes; after load_current
  void locate();                      // record_ after the table moved or its buffers changed
  void mark_changed() {
    // Appends are written out from their buffer; a record of the file when it is left.
    record_dirty_ = current_ < disk_count_;
    changed_ = true;
  }
  std::uint64_t offset_of(std::uint64_t record) const;

  std::unique_ptr<File> file_;
  std::shared_ptr<MemoFile> memo_;
  bool memo_borrowed_ = false;
  TableLayout layout_;
  SizeFit size_fit_;
  std::vector<DamagedValues> values_;
  std::unordered_map<std::string, int> positions_;
  std::uint64_t size_ = 0;
  std::uint64_t count_ = 0;       // records, the buffered appends included
  std::uint64_t disk_count_ = 0;  // records in the file; the rest are in appends_
  std::uint64_t current_ = 0;
  char* record_ = nullptr;  // the current record's bytes while held, else null
  std::vector<char> window_;
  std::uint64_t window_first_ = 0;
  std::uint64_t window_records_ = 0;
  std::vector<char> appends_;
  std::size_t append_capacity_ = 0;  // records
  bool record_dirty_ = false;
  bool changed_ = false;
  bool appended_ = false;
};

}  // namespace campofix::platform
