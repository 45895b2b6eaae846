// Field bytes to values and back, for every type but the memo text itself (the memo's
// block pointer is coded here; its text lives in the memo file).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/table/dbf_header.h"
#include "platform/table/value.h"

namespace campofix::platform {

// The value of a C, N, D or L field, from its bytes. An M field gives its text elsewhere.
Value decode_field(char type, std::string_view bytes);
// The same into `out`, reusing its storage (see Value::set_text).
void decode_field_into(char type, std::string_view bytes, Value& out);

// The empty value of a field's type (what a blank record holds).
Value empty_value(char type);

enum class EncodeResult { ok, type_error, width_error };

// Writes `value` into the field's bytes (`bytes` points at the field, field.def.length
// long). C text is cut or padded; a number that does not fit leaves asterisks and gives
// width_error; a value of another type leaves the bytes alone and gives type_error.
// M fields are not coded here.
EncodeResult encode_field(const FieldLayout& field, const Value& value, char* bytes);

// What the bytes of an M field say, blanks and zero bytes at either end dropped: no memo
// (nothing left, or 0), the number of the memo's first block, or what is no block number at
// all ("12a", "1 2"), which names no memo either.
struct MemoReference {
  enum class Kind { none, block, not_number };
  Kind kind = Kind::none;
  std::uint64_t block = 0;  // of Kind::block
};
MemoReference memo_reference(std::string_view bytes);

// The memo block a pointer field names; 0 (no memo) when blank or not a number.
inline std::uint64_t memo_block(std::string_view bytes) { return memo_reference(bytes).block; }
// The pointer bytes for `block` in a field of `width`: right-aligned digits, or blanks for 0.
std::string memo_pointer(std::uint64_t block, std::size_t width);

}  // namespace campofix::platform
