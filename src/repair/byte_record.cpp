// Each access does to the bytes what the engine's does to its records (DbfFile: read_into,
// write, write_raw, copy_memo_reference), so that the rebuilt record comes out the same.
#include "repair/byte_record.h"

#include <cstring>

namespace campofix::repair {

using platform::EncodeResult;
using platform::Value;

// Layout and record must belong together, since the offsets of one applied to the other would read
// wrong bytes. Positions count from 1: position 1 reads fields[0].
void ByteRecord::decode(const platform::TableLayout& layout, const char* record, int position,
                        Value& into) {
  const platform::FieldLayout& f = layout.fields[static_cast<std::size_t>(position - 1)];
  const std::string_view bytes(record + f.offset, static_cast<std::size_t>(f.def.length));
  if (f.type != 'M') {
    platform::decode_field_into(f.type, bytes, into);
    return;
  }
  const std::uint64_t block = platform::memo_block(bytes);
  // Block 0 stands for a field with no memo, so it gives an empty text without touching the
  // reader.
  if (block == 0) {
    into.set_text({});
    return;
  }
  platform::Result<std::string> text = memos_.read(block);
  if (!text) {
    // The value is emptied as well as the record given back, so nothing left in `into` from an
    // earlier field passes for this memo.
    given_back_ = true;
    into = Value();
    return;
  }
  into = Value::text(std::move(*text));
}

void ByteRecord::source_value(int position, Value& into) {
  decode(plan_.source, source_, position, into);
}

void ByteRecord::kept_value(int target, Value& into) {
  decode(plan_.rebuilt, rebuilt_, target, into);
}

void ByteRecord::copy_memo_reference(int target, int from) {
  const std::string_view stored = source_raw(from);
  const platform::FieldLayout& f = plan_.rebuilt.fields[static_cast<std::size_t>(target - 1)];
  const std::size_t width = static_cast<std::size_t>(f.def.length);
  if (stored.size() == width) {
    std::memcpy(rebuilt_ + f.offset, stored.data(), width);
    return;
  }
  // Another width cannot hold the same bytes; the block number they name is what counts.
  const std::string pointer = platform::memo_pointer(platform::memo_block(stored), width);
  std::memcpy(rebuilt_ + f.offset, pointer.data(), width);
}

void ByteRecord::write_raw(int target, std::string_view bytes) {
  // The bytes go in as they are, neither padded nor cut, so the caller must hand over exactly the
  // field's width: fewer leave old bytes at the end, more run into the next field.
  const platform::FieldLayout& f = plan_.rebuilt.fields[static_cast<std::size_t>(target - 1)];
  std::memcpy(rebuilt_ + f.offset, bytes.data(), bytes.size());
}

EncodeResult ByteRecord::write(int target, const Value& value, platform::ValueAlerts alerts) {
  const platform::FieldLayout& f = plan_.rebuilt.fields[static_cast<std::size_t>(target - 1)];
  // A memo field given a value that is not text keeps this starting result, so it follows the same
  // alert rule as a failed encode.
  EncodeResult result = EncodeResult::type_error;
  if (f.type != 'M') {
    result = platform::encode_field(f, value, rebuilt_ + f.offset);
  } else if (value.kind() == Value::Kind::text) {
    given_back_ = true;  // a new memo: the engine's to refuse
    return EncodeResult::ok;
  }
  if ((result == EncodeResult::type_error && alerts.type) ||
      (result == EncodeResult::width_error && alerts.width)) {
    given_back_ = true;
  }
  return result;
}

void ByteRecord::emit(const Divergence& row) {
  // `rows_` may already hold earlier rows, so a row's length is what the string grew by: from 120
  // bytes to 150 records 30.
  const std::size_t before = rows_->size();
  maker_->make(row, *rows_);
  lengths_->push_back(static_cast<std::uint32_t>(rows_->size() - before));
}

}  // namespace campofix::repair
