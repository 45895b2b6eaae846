// Most values are sound, and a check of a whole table reads every one of them, so each is one
// pass over the field's bytes with no branch: every byte adds what it is from a table into
// counters (points, signs, exponents, bytes of no number), judged once at the end; a date's
// eight bytes are tested as one word before its month and day are.
#include "platform/table/value_check.h"

#include <array>
#include <cstring>

namespace campofix::platform {
namespace {

// What a byte adds to a number's counters: one point (bits 0-7), one sign (8-15), one
// exponent (16-23), one byte that is no part of a number (24-31). A field is at most 255 bytes
// long (but C), so no counter overflows into the next.
constexpr std::uint32_t kPoint = 1;
constexpr std::uint32_t kSign = 1 << 8;
constexpr std::uint32_t kExponent = 1 << 16;
constexpr std::uint32_t kOther = 1 << 24;

constexpr std::array<std::uint32_t, 256> number_bytes(bool floating) {
  std::array<std::uint32_t, 256> adds{};
  for (std::uint32_t& add : adds) add = kOther;
  for (int c = '0'; c <= '9'; ++c) adds[static_cast<std::size_t>(c)] = 0;
  adds[' '] = 0;
  adds['.'] = kPoint;
  adds['-'] = adds['+'] = kSign;
  if (floating) adds['e'] = adds['E'] = kExponent;
  return adds;
}

constexpr std::array<std::uint32_t, 256> kNumberBytes = number_bytes(false);
constexpr std::array<std::uint32_t, 256> kFloatingBytes = number_bytes(true);

constexpr std::array<bool, 256> logical_bytes() {
  std::array<bool, 256> ok{};
  for (const char c : {'T', 't', 'F', 'f', 'Y', 'y', 'N', 'n', '?', ' '}) {
    ok[static_cast<unsigned char>(c)] = true;
  }
  return ok;
}

constexpr std::array<bool, 256> kLogicalBytes = logical_bytes();

inline bool number(const std::array<std::uint32_t, 256>& adds, const char* bytes,
                   std::size_t width) {
  std::uint32_t counted = 0;
  for (std::size_t i = 0; i < width; ++i) counted += adds[static_cast<unsigned char>(bytes[i])];
  const std::uint32_t exponents = (counted >> 16) & 0xFF;
  return (counted >> 24) == 0 && (counted & 0xFF) <= 1 && exponents <= 1 &&
         ((counted >> 8) & 0xFF) <= 1 + exponents;
}

bool blanks(const char* bytes, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    if (bytes[i] != ' ') return false;
  }
  return true;
}

constexpr std::uint64_t kEachByte = 0x0101010101010101;

bool date(const char* bytes, std::size_t width) {
  if (width < 8) return blanks(bytes, width);
  std::uint64_t word;
  std::memcpy(&word, bytes, 8);
  if (word == kEachByte * ' ') return blanks(bytes + 8, width - 8);
  // Eight digits: each byte 0x30-0x39, so its high half 3 and its low half, plus 6, still
  // under 0x10.
  const std::uint64_t high = word & (kEachByte * 0xF0);
  const std::uint64_t carried = (word & (kEachByte * 0x0F)) + kEachByte * 6;
  if (high != kEachByte * 0x30 || (carried & (kEachByte * 0xF0)) != 0) return false;
  if (!blanks(bytes + 8, width - 8)) return false;
  // Each pair of digits as one number in its first byte: YY, YY, MM, DD.
  const std::uint64_t digits = word - kEachByte * '0';
  const std::uint64_t pairs = (digits * 10 + (digits >> 8)) & 0x00FF00FF00FF00FF;
  const unsigned year = static_cast<unsigned>(pairs & 0xFF) * 100 + ((pairs >> 16) & 0xFF);
  const unsigned month = (pairs >> 32) & 0xFF;
  const unsigned day = (pairs >> 48) & 0xFF;
  if (year == 0 || month < 1 || month > 12 || day < 1) return false;
  constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool logical(const char* bytes, std::size_t width) {
  return width == 0 ||
         (kLogicalBytes[static_cast<unsigned char>(bytes[0])] && blanks(bytes + 1, width - 1));
}

}  // namespace

ValueCheck::ValueCheck(const TableLayout& layout) {
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const FieldLayout& field = layout.fields[i];
    const Place place{static_cast<std::uint32_t>(field.offset),
                      static_cast<std::uint32_t>(field.def.length),
                      static_cast<std::uint32_t>(fields_.size())};
    DamagedValues values{static_cast<int>(i + 1), field.type, false, {}};
    switch (field.type) {
      case 'N':
        // An F field is read as N; its own letter says whether an exponent may follow.
        values.floating = field.stored_type == 'F';
        (values.floating ? floating_ : numbers_).push_back(place);
        break;
      case 'D':
        dates_.push_back(place);
        break;
      case 'L':
        logicals_.push_back(place);
        break;
      default:
        continue;
    }
    fields_.push_back(values);
  }
}

std::size_t ValueCheck::check(const char* record, std::uint32_t* bad) const {
  std::size_t found = 0;
  for (const Place& place : numbers_) {
    if (!number(kNumberBytes, record + place.offset, place.width)) bad[found++] = place.index;
  }
  for (const Place& place : floating_) {
    if (!number(kFloatingBytes, record + place.offset, place.width)) bad[found++] = place.index;
  }
  for (const Place& place : dates_) {
    if (!date(record + place.offset, place.width)) bad[found++] = place.index;
  }
  for (const Place& place : logicals_) {
    if (!logical(record + place.offset, place.width)) bad[found++] = place.index;
  }
  return found;
}

}  // namespace campofix::platform
