/*
 * Turns the bytes of a field into a Value and back, choosing by the field's type letter. Decoding
 * accepts whatever bytes it finds, while encoding first checks that the value's kind suits the
 * field and reports a mismatch or a number too wide. Memo pointers go through their own pair of
 * functions, as text digits naming a block, with 0 standing for no memo.
 */
#include "platform/table/field_codec.h"

#include <algorithm>
#include <cstring>

namespace campofix::platform {
namespace {

bool all_of_bytes(std::string_view bytes, char c) {
  return std::all_of(bytes.begin(), bytes.end(), [c](char b) { return b == c; });
}

// Blanks, zero bytes or '0' digits throughout mean no date, and so does a field of no width. A
// mixture of them is not taken as empty.
bool empty_date(std::string_view bytes) {
  return all_of_bytes(bytes, ' ') || all_of_bytes(bytes, '\0') || all_of_bytes(bytes, '0');
}

void fill(char* bytes, std::size_t width, std::string_view text) {
  const std::size_t n = std::min(width, text.size());
  std::memcpy(bytes, text.data(), n);
  std::memset(bytes + n, ' ', width - n);
}

}  // namespace

Value decode_field(char type, std::string_view bytes) {
  Value value;
  decode_field_into(type, bytes, value);
  return value;
}

// F has no case and would be read as text, so callers pass FieldLayout::type, where F is already
// N, and not stored_type.
void decode_field_into(char type, std::string_view bytes, Value& out) {
  switch (type) {
    case 'N':
      out.set_number(bytes);
      return;
    case 'D':
      out.set_date(empty_date(bytes) ? std::string_view() : bytes);
      return;
    case 'L': {
      const char c = bytes.empty() ? ' ' : bytes[0];
      // Anything else, a blank or '?' included, reads as false.
      out.set_logical(c == 'T' || c == 't' || c == 'Y' || c == 'y');
      return;
    }
    default:
      out.set_text(bytes);
  }
}

Value empty_value(char type) {
  switch (type) {
    case 'N':
      return Value::number({});
    case 'D':
      return Value::date({});
    case 'L':
      return Value::logical(false);
    default:
      return Value::text({});
  }
}

// The kind is tested before any byte is written, which is what leaves the field untouched on
// type_error.
EncodeResult encode_field(const FieldLayout& field, const Value& value, char* bytes) {
  const std::size_t width = static_cast<std::size_t>(field.def.length);
  switch (field.type) {
    case 'C':
      if (value.kind() != Value::Kind::text) return EncodeResult::type_error;
      fill(bytes, width, value.as_text());
      return EncodeResult::ok;
    case 'N': {
      if (value.kind() != Value::Kind::number) return EncodeResult::type_error;
      // format gives exactly `width` characters, or none when the number does not fit: 1234.5 with
      // 2 decimals needs 7, so a width of 6 gets asterisks. A zero width fits no number.
      const std::string text = value.as_number().format(field.def.length, field.def.decimals);
      if (text.empty()) {
        std::memset(bytes, '*', width);
        return EncodeResult::width_error;
      }
      std::memcpy(bytes, text.data(), width);
      return EncodeResult::ok;
    }
    case 'D':
      if (value.kind() != Value::Kind::date) return EncodeResult::type_error;
      fill(bytes, width, value.as_date().yyyymmdd);
      return EncodeResult::ok;
    case 'L':
      if (value.kind() != Value::Kind::logical) return EncodeResult::type_error;
      fill(bytes, width, value.as_logical() ? "T" : "F");
      return EncodeResult::ok;
    default:
      return EncodeResult::type_error;
  }
}

MemoReference memo_reference(std::string_view bytes) {
  std::size_t begin = 0;
  std::size_t end = bytes.size();
  while (begin < end && (bytes[begin] == ' ' || bytes[begin] == '\0')) ++begin;
  while (end > begin && (bytes[end - 1] == ' ' || bytes[end - 1] == '\0')) --end;
  std::uint64_t block = 0;
  constexpr std::uint64_t kTooLarge = std::uint64_t{1} << 40;  // far past any memo file
  for (std::size_t i = begin; i < end; ++i) {
    if (bytes[i] < '0' || bytes[i] > '9') return {MemoReference::Kind::not_number, 0};
    // Held at 2^40, so the next block * 10 stays well inside 64 bits. The loop still goes on, so a
    // later non-digit makes the result not_number.
    block = std::min(block * 10 + static_cast<std::uint64_t>(bytes[i] - '0'), kTooLarge);
  }
  // Reached by blank fields and by "000" alike.
  if (block == 0) return {};
  return {MemoReference::Kind::block, block};
}

std::string memo_pointer(std::uint64_t block, std::size_t width) {
  // Blanks read back through memo_reference as no memo.
  if (block == 0) return std::string(width, ' ');
  std::string digits = std::to_string(block);
  if (digits.size() >= width) return digits.substr(digits.size() - width);
  return std::string(width - digits.size(), ' ') + digits;
}

}  // namespace campofix::platform
