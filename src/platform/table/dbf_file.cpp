// Records below disk_count_ are read from the file through window_; records from
// disk_count_ on are appends not yet written, kept in appends_. A change to a record in
// the window is written back when the table moves off it.
#include "platform/table/dbf_file.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace campofix::platform {
namespace {

// Gives access to the records of a .dbf table, one of them current and reached through record_. An
// open parses the header alone; the memo file is attached or said missing next, and then measure()
// counts the whole records and sets count_ and disk_count_, which are 0 until then. A move writes
// back a changed record, sets current_, refills the window where needed and has locate() point
// record_ again. Field access goes through load_current(), and changes leave flags that tell
// flush() whether to write the header and the end byte.
constexpr std::size_t kBufferBytes = 128 * 1024;
constexpr char kEndOfFile = 0x1A;
constexpr char kDeletedFlag = '*';
constexpr char kValidFlag = ' ';

// Folds the letters a to z alone, whatever the locale, so bytes of a code page above 127 stay as
// they are.
std::string upper_ascii(std::string_view name) {
  std::string key(name);
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

}  // namespace

// Reads the header in two steps: the fixed part first, which says how long the header is, then all
// of it for the field descriptors. No record is read here, so the table has no records until
// measure().
Result<std::unique_ptr<DbfFile>> DbfFile::open(std::unique_ptr<File> file) {
  Result<std::uint64_t> size = file->size();
  if (!size) return size.status();
  std::string first(kFixedHeader, '\0');
  Result<std::size_t> got = file->read_at(0, first.data(), first.size());
  if (!got) return got.status();
  // Cut to the bytes really read, so a file shorter than the fixed header is not parsed with the
  // zeros of the padding as if they were its own.
  const std::optional<HeaderStart> start = parse_header_start(first.substr(0, *got));
  if (!start) return Status(Errc::corrupt);
  const std::uint32_t header_length = start->header_length;
  // Checked before the header is allocated and read. It also holds size_ at or above the header
  // length, which the subtraction in fit_tail() relies on.
  if (header_length < kFixedHeader || header_length > *size) return Status(Errc::corrupt);
  std::string header(header_length, '\0');
  got = file->read_at(0, header.data(), header.size());
  if (!got) return got.status();
  if (*got != header.size()) return Status(Errc::corrupt);
  Result<TableLayout> layout = parse_header(header, *size);
  if (!layout) return layout.status();
  return std::unique_ptr<DbfFile>(new DbfFile(std::move(file), std::move(*layout), *size));
}

// An empty table is its header and the end byte straight after it, where the first record will
// later be written over it.
std::string DbfFile::new_table(const STRU& structure, HeaderDate date, std::uint8_t code_page) {
  TableLayout layout = layout_for(structure);
  layout.code_page = code_page;
  return build_header(layout, date) + kEndOfFile;
}

// Sizes the window and the append buffer and indexes the fields by name; it reads nothing from the
// file.
DbfFile::DbfFile(std::unique_ptr<File> file, TableLayout layout, std::uint64_t size)
    : file_(std::move(file)),
      layout_(std::move(layout)),
      size_fit_(platform::size_fit(layout_, size)),
      size_(size) {
  // A record length of 0 (never in place) leaves a window of one byte per record.
  const std::uint32_t stride = std::max<std::uint32_t>(1, layout_.record_length);
  // Whole records only: with 100-byte records 131072 / 100 gives 1310, so the window is 131000
  // bytes. A record longer than the buffer still gets room for one.
  const std::size_t per_buffer = std::max<std::size_t>(1, kBufferBytes / stride);
  window_.resize(per_buffer * stride);
  append_capacity_ = per_buffer;
  for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
    // Positions count from 1, which leaves 0 to mean no such field. emplace keeps an entry already
    // there, so of two fields with one name the first is found.
    positions_.emplace(layout_.fields[i].def.name, static_cast<int>(i + 1));
  }
}

// Reads the file buffer by buffer and hands each record to a RecordCensus, which in the end says
// how many are whole and fills `fit`. It overwrites `buffer`: measure() lends the window and must
// then forget what it held, while fit_read_back() brings its own.
Result<std::uint64_t> DbfFile::count_whole(std::uint64_t size, std::uint64_t count,
                                           std::vector<char>& buffer, SizeFit& fit,
                                           const MemoFacts* memo, const ValueCheck* values,
                                           Meter* meter) {
  const std::uint64_t length = layout_.record_length;
  // With a record length the fields do not give, no record is whole: every field would be
  // read from the wrong place.
  const std::uint64_t complete = layout_.record_in_place() && size >= layout_.header_length
                                     ? (size - layout_.header_length) / length
                                     : 0;
  const std::uint64_t capacity = buffer.size() / std::max<std::uint64_t>(1, length);
  RecordCensus census(layout_, std::min(count, complete), memo, values);
  std::uint64_t seen = 0;
  while (seen < complete) {
    // The last read is shorter: 6000 records at 1310 a read take four full reads and one of 760.
    const std::uint64_t records = std::min(capacity, complete - seen);
    Result<std::size_t> got =
        file_->read_at(offset_of(seen), buffer.data(), static_cast<std::size_t>(records * length));
    if (!got) return got.status();
    // The division drops a record cut short by the read, so the census gets complete ones alone.
    // It is given record numbers from 1, while offset_of() counts from 0.
    const std::uint64_t read = *got / length;
    for (std::uint64_t i = 0; i < read; ++i) census.take(++seen, buffer.data() + i * length);
    if (meter != nullptr) meter->at(seen, complete);
    // Fewer records than asked for means the file ended early; asking again could loop without
    // moving on.
    if (read < records) break;
  }
  return census.records(fit, values != nullptr ? &values_ : nullptr);
}

// Looks at the one byte after the whole records. With 7 bytes left, the first of them not 0x1A,
// left_over is 7; if the first is 0x1A, it is 6 and end_byte is true. `whole` must lie within
// `size`, or the unsigned subtraction wraps.
Status DbfFile::fit_tail(std::uint64_t size, std::uint64_t whole, SizeFit& fit) {
  const std::uint64_t tail = size - offset_of(whole);
  char first = 0;
  if (tail > 0) {
    Result<std::size_t> got = file_->read_at(offset_of(whole), &first, 1);
    if (!got) return got.status();
    if (*got != 1) return Status(Errc::io);
  }
  fit.whole = whole;
  fit.end_byte = tail > 0 && first == kEndOfFile;
  fit.left_over = tail - (fit.end_byte ? 1 : 0);
  return Status::ok();
}

// The order matters: the count finds the largest memo block named, measure_used_memos() then
// follows that block, and only after both do the record counts take effect and the table go to its
// first record.
Status DbfFile::measure(bool values, Meter* meter) {
  // A header length off where the descriptors end puts every field elsewhere: what the
  // records' references and values hold says nothing then.
  const bool in_place = layout_.header_length == layout_.header_needed;
  std::optional<MemoFacts> facts;
  if (in_place && needs_memo() && (memo_ != nullptr || size_fit_.memo.missing)) {
    facts.emplace();
    facts->missing = size_fit_.memo.missing;
    if (memo_ != nullptr) {
      Result<std::uint64_t> limit = memo_->end_mark_limit();
      if (!limit) return limit.status();
      facts->blocks = memo_->blocks();
      facts->next_free = memo_->stated_next_free();
      facts->end_limit = *limit;
    }
  }
  const std::optional<ValueCheck> check =
      values && in_place ? std::optional<ValueCheck>(layout_) : std::nullopt;
  Result<std::uint64_t> whole =
      count_whole(size_, layout_.count, window_, size_fit_, facts ? &*facts : nullptr,
                  check ? &*check : nullptr, meter);
  // Done before the failure is looked at: the count used window_ as its buffer, so whatever the
  // window held is gone even when the count broke off.
  window_records_ = 0;
  if (!whole) return whole.status();
  if (Status s = fit_tail(size_, *whole, size_fit_); !s) return s;
  if (facts && memo_ != nullptr) {
    if (Status s = measure_used_memos(); !s) return s;
  }
  // The smaller of the two figures: a header saying 3000 over 6000 whole records gives 3000, and a
  // header saying more than are present gives those present.
  count_ = disk_count_ = readable_records(std::min<std::uint64_t>(layout_.count, *whole));
  return go_top();
}

// Needs an attached memo file and the figures of a finished count, as it starts from the largest
// block that count found.
Status DbfFile::measure_used_memos() {
  MemoFit& memo = size_fit_.memo;
  if (memo.largest_used > 0) {
    Result<std::uint64_t> span = memo_->span(memo.largest_used);
    if (!span) return span.status();
    memo.largest_used_blocks = *span;
  }
  // dBASE IV's memos each begin with its mark; the first and the last one named are asked.
  for (const std::uint64_t block : {std::uint64_t{1}, memo.largest_used}) {
    // Block 0 stands for no memo, and a block past the end of the memo file cannot be read for its
    // mark.
    if (block == 0 || block >= memo.blocks()) continue;
    Result<std::string> head = memo_->head(block, 4);
    if (!head) return head.status();
    // The length is given because the mark ends in a zero byte, at which a plain string literal
    // would be cut to three characters.
    if (*head == std::string_view("\xFF\xFF\x08\x00", 4)) memo.format = MemoFormat::dbase4;
  }
  // Asked only while no dBASE IV mark was found, so a mark on a memo outweighs what the memo
  // file's header looks like.
  if (memo.format == MemoFormat::dbase3 && memo_->foxpro_header()) {
    memo.format = MemoFormat::foxpro;
  }
  // A next free block inside the last memo named touches the record that names it.
  DamagedRecords& past_free = size_fit_.records(DamageKind::memo_next_free_in_use);
  // Adds the record only when the count has put none under this damage, so the same record is not
  // entered twice.
  if (past_free.count == 0 && memo.largest_used_record > 0 && memo.next_free < memo.used_end()) {
    past_free.add(memo.largest_used_record);
  }
  return Status::ok();
}

// Measures the file itself against the layout kept from the open. Appends still in the buffer are
// not in the file, so it is meant for after a flush(). Neither size_fit_ nor values_ is changed.
Result<SizeFit> DbfFile::fit_read_back(Meter* meter) {
  Result<std::uint64_t> size = file_->size();
  if (!size) return size.status();
  std::string first(kFixedHeader, '\0');
  Result<std::size_t> got = file_->read_at(0, first.data(), first.size());
  if (!got) return got.status();
  const std::optional<HeaderStart> start = parse_header_start(first.substr(0, *got));
  if (!start || *size < layout_.header_length) return Status(Errc::corrupt);
  SizeFit fit = platform::size_fit(layout_, *size);
  // The count is taken from the header just read, as layout_ keeps the one from the open. The
  // expected size follows from it, with 1 more for the end byte.
  fit.count = start->count;
  fit.expected = layout_.header_length + fit.count * layout_.record_length + 1;
  // A buffer of its own: the table's window and appends stay as they are.
  std::vector<char> buffer(window_.size());
  Result<std::uint64_t> whole = count_whole(*size, fit.count, buffer, fit, nullptr, nullptr, meter);
  if (!whole) return whole.status();
  if (Status s = fit_tail(*size, *whole, fit); !s) return s;
  return fit;
}

std::uint64_t DbfFile::readable_records(std::uint64_t records) const {
  return layout_.record_in_place() ? records : 0;
}

// Raises the table from the header's count to all whole records measure() found. The window is
// dropped without writing a changed record back, so it has to come before any change.
void DbfFile::read_whole_records() {
  count_ = disk_count_ = readable_records(size_fit_.whole);
  window_records_ = 0;
  current_ = 0;
  record_ = nullptr;
  locate();
}

// Starts from the whole records measure() counted. Past the end of the file it gives an empty
// string, and near the end fewer bytes than `max`.
Result<std::string> DbfFile::tail_bytes(std::uint64_t from, std::size_t max) {
  const std::uint64_t start = offset_of(size_fit_.whole) + from;
  if (start >= size_) return std::string();
  std::string bytes(static_cast<std::size_t>(std::min<std::uint64_t>(max, size_ - start)), '\0');
  Result<std::size_t> got = file_->read_at(start, bytes.data(), bytes.size());
  if (!got) return got.status();
  bytes.resize(*got);
  return bytes;
}

// The figures are taken from `memo` first, as the move on the last line leaves it null.
void DbfFile::attach_memo(std::shared_ptr<MemoFile> memo) {
  size_fit_.memo.file = true;
  size_fit_.memo.size = memo->loaded_size();
  size_fit_.memo.next_free = memo->stated_next_free();
  memo_ = std::move(memo);
}

int DbfFile::field_position(std::string_view name) const {
  const auto it = positions_.find(upper_ascii(name));
  return it == positions_.end() ? 0 : it->second;
}

// With a 129-byte header and 100-byte records, record 3 starts at byte 429. Records count from 0
// here.
std::uint64_t DbfFile::offset_of(std::uint64_t record) const {
  return layout_.header_length + record * layout_.record_length;
}

Status DbfFile::load_window(std::uint64_t first) {
  const Status status = fill_window(first);
  locate();
  return status;
}

// Sets record_ from current_ without reading the file. It must run after every change to current_,
// the counts, the window or appends_, or record_ points at another record or at freed memory. Null
// means at the end or not held; load_current() reads it in the second case.
void DbfFile::locate() {
  const std::uint64_t length = layout_.record_length;
  if (current_ >= count_) {
    record_ = nullptr;
  } else if (current_ >= disk_count_) {
    // The buffer's first record is number disk_count_: with 5000 records in the file, record 5002
    // starts 200 bytes into appends_ at 100 bytes each.
    record_ = appends_.data() + (current_ - disk_count_) * length;
  } else if (current_ >= window_first_ && current_ - window_first_ < window_records_) {
    record_ = window_.data() + (current_ - window_first_) * length;
  } else {
    record_ = nullptr;
  }
}

// Reads from `first` on unless the window already holds that record or it lies past those in the
// file. It leaves record_ alone, so its callers run locate() afterwards.
Status DbfFile::fill_window(std::uint64_t first) {
  if (first >= disk_count_ || (first >= window_first_ && first < window_first_ + window_records_)) {
    return Status::ok();
  }
  const std::uint64_t capacity = window_.size() / layout_.record_length;
  const std::uint64_t records = std::min(capacity, disk_count_ - first);
  const std::size_t bytes = static_cast<std::size_t>(records * layout_.record_length);
  // The read overwrites the window, so it counts as empty until the read succeeds; a failure then
  // cannot pass mixed bytes off as records.
  window_records_ = 0;
  Result<std::size_t> got = file_->read_at(offset_of(first), window_.data(), bytes);
  if (!got) return got.status();
  if (*got < layout_.record_length) return Status(Errc::io);
  window_first_ = first;
  window_records_ = *got / layout_.record_length;
  return Status::ok();
}

// Writes back a changed record of the file. It has to run before current_ changes, as the offset
// comes from it. When the write fails the record stays marked, and the moves stop with the table
// still on it.
Status DbfFile::leave_record() {
  if (!record_dirty_) return Status::ok();
  if (Status s = file_->write_at(offset_of(current_), record(), layout_.record_length); !s)
    return s;
  record_dirty_ = false;
  return Status::ok();
}

Status DbfFile::go_top() {
  if (Status s = leave_record(); !s) return s;
  current_ = 0;
  return load_window(current_);
}

Status DbfFile::skip() {
  if (eof()) return Status::ok();
  if (Status s = leave_record(); !s) return s;
  ++current_;
  return load_window(current_);
}

Status DbfFile::go_to(std::uint64_t record) {
  if (Status s = leave_record(); !s) return s;
  current_ = std::min(record, count_);
  // The window starts at a multiple of its size: with 1310 records to a window, record 3000 asks
  // for the one from 2620. Moving backwards then does not read a new window for each record.
  // Should the held window contain 2620 but not 3000, record_ stays null and load_current() reads
  // it at the next access.
  const Status status =
      current_ < disk_count_ ? fill_window(current_ - current_ % window_records()) : Status::ok();
  locate();
  return status;
}

// Bypasses the window, so a change to the current record shows here only once it is written back,
// and buffered appends not at all. `buffer` must have room for `count` records.
Result<std::size_t> DbfFile::read_records_at(std::uint64_t first, char* buffer, std::size_t count) {
  if (first >= disk_count_) return std::size_t{0};
  const std::uint64_t length = layout_.record_length;
  const std::uint64_t records = std::min<std::uint64_t>(count, disk_count_ - first);
  Result<std::size_t> got =
      file_->read_at(offset_of(first), buffer, static_cast<std::size_t>(records * length));
  if (!got) return got.status();
  return static_cast<std::size_t>(*got / length);
}

Result<std::size_t> DbfFile::append_records(std::string_view records) {
  if (!layout_.record_in_place()) return Status(Errc::corrupt);
  const std::size_t length = layout_.record_length;
  // Bytes after the last complete record in `records` are ignored.
  const std::size_t whole = records.size() / length;
  if (whole == 0) return std::size_t{0};
  if (Status s = leave_record(); !s) return s;
  // The header holds the count in 32 bits, so no record may be added beyond that.
  if (count_ >= 0xFFFFFFFFu) return Status(Errc::no_space);
  if (appends_.size() >= append_capacity_ * length) {
    if (Status s = write_appends(); !s) return s;
  }
  const std::size_t room = append_capacity_ - appends_.size() / length;
  // With room for 1310 records, 1300 of them taken and 50 offered, 10 are taken; the caller offers
  // the other 40 again, and that call writes the full buffer out first.
  const std::size_t taken = static_cast<std::size_t>(
      std::min<std::uint64_t>(std::min(whole, room), 0xFFFFFFFFu - count_));
  appends_.insert(appends_.end(), records.data(), records.data() + taken * length);
  current_ = count_ + taken - 1;
  count_ += taken;
  // The insert may have moved the buffer, which leaves the old record_ dangling.
  locate();
  changed_ = appended_ = true;
  return taken;
}

// Callers run leave_record() first. The offset is taken before disk_count_ moves up, and a failed
// write leaves the buffer and the counts as they were.
Status DbfFile::write_appends() {
  if (appends_.empty()) return Status::ok();
  if (Status s = file_->write_at(offset_of(disk_count_), appends_.data(), appends_.size()); !s)
    return s;
  // The disk writes the table while the next records are made, not all of it at the flush.
  file_->start_writeback(offset_of(disk_count_), appends_.size());
  size_ = std::max(size_, offset_of(disk_count_) + appends_.size());
  disk_count_ = count_;
  appends_.clear();
  // The records just written are now records of the file, and the window need not hold the current
  // one; record_ may become null until the next access.
  locate();
  return Status::ok();
}

Status DbfFile::append() {
  if (!layout_.record_in_place()) return Status(Errc::corrupt);
  if (Status s = leave_record(); !s) return s;
  if (count_ >= 0xFFFFFFFFu) return Status(Errc::no_space);
  if (appends_.size() >= append_capacity_ * layout_.record_length) {
    if (Status s = write_appends(); !s) return s;
  }
  // Spaces all through: the flag byte then says not deleted and every field is blank.
  appends_.resize(appends_.size() + layout_.record_length, ' ');
  current_ = count_++;
  locate();
  changed_ = appended_ = true;
  return Status::ok();
}

Status DbfFile::read_into(int position, Value& value) {
  const FieldLayout& field = layout_.fields[static_cast<std::size_t>(position - 1)];
  if (eof()) {
    value = empty_value(field.type);
    return Status::ok();
  }
  if (Status s = load_current(); !s) {
    value = Value();
    return s;
  }
  const std::string_view bytes(record() + field.offset, static_cast<std::size_t>(field.def.length));
  if (field.type != 'M') {
    decode_field_into(field.type, bytes, value);
    return Status::ok();
  }
  // Block 0 refers to no memo, and without a memo file every reference reads as empty text.
  const std::uint64_t block = memo_block(bytes);
  if (memo_ == nullptr || block == 0) {
    value.set_text({});
    return Status::ok();
  }
  Result<std::string> text = memo_->read(block);
  value = text ? Value::text(std::move(*text)) : Value();
  return text.status();
}

// A value of the wrong kind leaves the record unmarked; any other result of the encoding counts as
// a change.
Result<EncodeResult> DbfFile::write(int position, const Value& value) {
  const FieldLayout& field = layout_.fields[static_cast<std::size_t>(position - 1)];
  if (eof()) return EncodeResult::ok;
  if (Status s = load_current(); !s) return s;
  char* bytes = record() + field.offset;
  EncodeResult result = EncodeResult::ok;
  if (field.type == 'M') {
    if (value.kind() != Value::Kind::text) return EncodeResult::type_error;
    std::uint64_t block = 0;
    if (!value.as_text().empty()) {
      if (memo_ == nullptr || memo_borrowed_) return Status(Errc::invalid);
      // A new text is appended to the memo file even when the field already names a memo; the
      // field just gets the new block number. An empty text stores block 0 and leaves the memo
      // file alone.
      Result<std::uint64_t> at = memo_->append(value.as_text());
      if (!at) return at.status();
      block = *at;
    }
    const std::size_t width = static_cast<std::size_t>(field.def.length);
    std::memcpy(bytes, memo_pointer(block, width).data(), width);
  } else {
    result = encode_field(field, value, bytes);
    if (result == EncodeResult::type_error) return result;
  }
  mark_changed();
  return result;
}

Result<bool> DbfFile::deleted() {
  if (eof()) return false;
  if (Status s = load_current(); !s) return s;
  // Any flag other than the asterisk reads as not deleted, a damaged one too.
  return record()[0] == kDeletedFlag;
}

Status DbfFile::set_deleted(bool deleted) {
  if (eof()) return Status::ok();
  if (Status s = load_current(); !s) return s;
  record()[0] = deleted ? kDeletedFlag : kValidFlag;
  mark_changed();
  return Status::ok();
}

// Copies the block number and not the text, so the memo file does not grow. This makes sense only
// when both tables look into the same memo file.
Status DbfFile::copy_memo_reference(int position, DbfFile& source, int from) {
  const FieldLayout& field = layout_.fields[static_cast<std::size_t>(position - 1)];
  const FieldLayout& origin = source.layout_.fields[static_cast<std::size_t>(from - 1)];
  // One memo file shared, or none on either side when the source's is missing (its
  // references then name no memo, here as there).
  const bool shared = memo_ != nullptr || source.size_fit_.memo.missing;
  if (field.type != 'M' || origin.type != 'M' || !shared || memo_ != source.memo_) {
    return Status(Errc::invalid);
  }
  if (eof()) return Status::ok();
  Status status;
  const std::string_view stored = source.read_raw(from, status);
  if (!status) return status;
  if (stored.empty()) return Status::ok();  // the source is at its end: nothing to refer to
  if (Status s = load_current(); !s) return s;
  const std::size_t width = static_cast<std::size_t>(field.def.length);
  // Another width cannot hold the same bytes; the block number they name is what counts.
  const std::string pointer =
      stored.size() == width ? std::string(stored) : memo_pointer(memo_block(stored), width);
  std::memcpy(record() + field.offset, pointer.data(), width);
  mark_changed();
  return Status::ok();
}

// Compares the total length of the two runs alone, not the types or widths of single fields; the
// caller has to know they match.
Status DbfFile::copy_fields(int position, DbfFile& source, int from, int count) {
  auto span = [count](const TableLayout& layout, int first) -> std::pair<std::size_t, std::size_t> {
    if (count < 1 || first < 1 || first + count - 1 > static_cast<int>(layout.fields.size())) {
      return {0, 0};
    }
    const FieldLayout& a = layout.fields[static_cast<std::size_t>(first - 1)];
    const FieldLayout& b = layout.fields[static_cast<std::size_t>(first + count - 2)];
    // From the first field's start to the last one's end: fields of 10 bytes at offsets 80 and 90
    // give offset 80 and length 20. A run outside the table gives length 0, which the check below
    // refuses.
    return {a.offset, b.offset + static_cast<std::size_t>(b.def.length) - a.offset};
  };
  const auto [to, length] = span(layout_, position);
  const auto [at, source_length] = span(source.layout_, from);
  if (length == 0 || length != source_length) return Status(Errc::invalid);
  if (eof() || source.eof()) return Status::ok();
  if (Status s = source.load_current(); !s) return s;
  if (Status s = load_current(); !s) return s;
  std::memcpy(record() + to, source.record() + at, length);
  mark_changed();
  return Status::ok();
}

// Records and memos go out before the header, so a failure among them leaves the header's old
// count in place. The flags are cleared at the very end, and a flush that failed on the way writes
// header and end byte again next time.
Status DbfFile::flush(HeaderDate date) {
  if (Status s = leave_record(); !s) return s;
  if (Status s = write_appends(); !s) return s;
  if (!eof()) {
    if (Status s = load_window(current_); !s) return s;  // the current record may be written out
  }
  if (memo_ != nullptr && !memo_borrowed_) {
    if (Status s = memo_->flush(); !s) return s;
  }
  if (!changed_) return Status::ok();
  const std::string update = header_update(date, static_cast<std::uint32_t>(count_));
  if (Status s = file_->write_at(kHeaderUpdateOffset, update.data(), update.size()); !s) return s;
  if (appended_) {
    const std::uint64_t end = offset_of(count_);
    if (Status s = file_->write_at(end, &kEndOfFile, 1); !s) return s;
    // Bytes that followed the old records can reach past the new end; they are cut off so that the
    // end byte is the file's last.
    if (size_ > end + 1) {
      if (Status s = file_->truncate(end + 1); !s) return s;
    }
    size_ = end + 1;
  }
  changed_ = appended_ = false;
  return Status::ok();
}

// Pushes to the disk what was already written; buffered changes need flush() first. A borrowed
// memo file is left to the table that owns it, as in flush().
Status DbfFile::sync() {
  if (Status s = file_->sync(); !s) return s;
  return memo_ != nullptr && !memo_borrowed_ ? memo_->sync() : Status::ok();
}

}  // namespace campofix::platform
