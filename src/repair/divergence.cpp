// A row packed for a sink that makes none of its own: its numbers, then each text after
// its length.
#include "repair/divergence.h"

#include <cstring>

namespace campofix::repair {
namespace {

template <class Number>
void put(std::string& out, Number n) {
  char bytes[sizeof n];
  std::memcpy(bytes, &n, sizeof n);
  out.append(bytes, sizeof n);
}

// A text of three bytes takes seven: a four-byte length holding 3, then the bytes. An empty text
// is its length alone.
void put_text(std::string& out, std::string_view text) {
  put(out, static_cast<std::uint32_t>(text.size()));
  out.append(text);
}

// Moves `in` past the number it reads, so successive calls walk the row. `in` must still hold
// sizeof n bytes; memcpy lets the number start at any alignment.
template <class Number>
Number take(std::string_view& in) {
  Number n{};
  std::memcpy(&n, in.data(), sizeof n);
  in.remove_prefix(sizeof n);
  return n;
}

std::string_view take_text(std::string_view& in) {
  const auto size = take<std::uint32_t>(in);
  const std::string_view text = in.substr(0, size);
  in.remove_prefix(size);
  return text;
}

class PackedRows final : public RowMaker {
 public:
  // The order here is the format: add_made() takes the parts back in the same order and types, so
  // the two change together. With four empty texts a row is 8 + 4 + 4 + 4 * 4 = 32 bytes.
  void make(const Divergence& row, std::string& out) const override {
    put(out, row.record);
    put(out, row.position);
    put(out, static_cast<int>(row.reason));
    for (const std::string_view text : {row.table, row.field, row.kept, row.dropped}) {
      put_text(out, text);
    }
  }
};

}  // namespace

std::unique_ptr<RowMaker> DivergenceSink::row_maker() const {
  return std::make_unique<PackedRows>();
}

void DivergenceSink::add_made(std::string_view rows, std::span<const std::uint32_t> lengths) {
  for (const std::uint32_t length : lengths) {
    // With lengths 40 and 52, the second row starts at byte 40, however much of the first was
    // taken.
    std::string_view in = rows.substr(0, length);
    rows.remove_prefix(length);
    Divergence row;
    row.record = take<std::uint64_t>(in);
    row.position = take<int>(in);
    row.reason = static_cast<DivergenceReason>(take<int>(in));
    // The texts are views into `rows`, not copies, so they last only as long as its buffer.
    row.table = take_text(in);
    row.field = take_text(in);
    row.kept = take_text(in);
    row.dropped = take_text(in);
    add(row);
  }
}

}  // namespace campofix::repair
