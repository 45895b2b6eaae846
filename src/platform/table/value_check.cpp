// Most values are sound, so each check is one pass over the field's bytes through a table of
// what each byte is; the rarer rules (how many points and signs, the days of a month) are
// asked only of the fields that need them.
#include "platform/table/value_check.h"

#include <array>

namespace campofix::platform {
namespace {

enum : unsigned char {
  kDigit = 1,
  kBlank = 2,
  kPoint = 4,
  kSign = 8,
  kExponent = 16,
  kLogical = 32,
  kOther = 64,
};

constexpr std::array<unsigned char, 256> byte_classes() {
  std::array<unsigned char, 256> classes{};
  for (unsigned char& c : classes) c = kOther;
  for (int c = '0'; c <= '9'; ++c) classes[static_cast<std::size_t>(c)] = kDigit;
  classes[' '] = kBlank;
  classes['.'] = kPoint;
  classes['-'] = classes['+'] = kSign;
  classes['e'] = classes['E'] = kExponent;
  for (const char c : {'T', 't', 'F', 'f', 'Y', 'y', 'N', 'n', '?'}) {
    classes[static_cast<unsigned char>(c)] = kLogical;
  }
  return classes;
}

constexpr std::array<unsigned char, 256> kClasses = byte_classes();

unsigned char class_of(char byte) { return kClasses[static_cast<unsigned char>(byte)]; }

std::size_t count_of(const char* bytes, std::size_t width, unsigned char of) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < width; ++i) n += (class_of(bytes[i]) & of) != 0;
  return n;
}

bool number(const char* bytes, std::size_t width, bool floating) {
  unsigned char seen = 0;
  for (std::size_t i = 0; i < width; ++i) seen |= class_of(bytes[i]);
  const unsigned char allowed = kDigit | kBlank | kPoint | kSign | (floating ? kExponent : 0);
  if ((seen & ~allowed) != 0) return false;
  if ((seen & (kPoint | kSign | kExponent)) == 0) return true;
  const std::size_t exponents = count_of(bytes, width, kExponent);
  return exponents <= 1 && count_of(bytes, width, kPoint) <= 1 &&
         count_of(bytes, width, kSign) <= 1 + exponents;
}

bool blanks(const char* bytes, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) {
    if (bytes[i] != ' ') return false;
  }
  return true;
}

bool date(const char* bytes, std::size_t width) {
  if (width < 8 || blanks(bytes, 8)) return blanks(bytes, width);
  unsigned digits[8];
  for (int i = 0; i < 8; ++i) {
    digits[i] = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) - '0';
    if (digits[i] > 9) return false;
  }
  if (!blanks(bytes + 8, width - 8)) return false;
  const unsigned year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
  const unsigned month = digits[4] * 10 + digits[5];
  const unsigned day = digits[6] * 10 + digits[7];
  if (year == 0 || month < 1 || month > 12 || day < 1) return false;
  constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

bool logical(const char* bytes, std::size_t width) {
  return width == 0 ||
         ((class_of(bytes[0]) & (kLogical | kBlank)) != 0 && blanks(bytes + 1, width - 1));
}

}  // namespace

ValueCheck::ValueCheck(const TableLayout& layout) {
  for (std::size_t i = 0; i < layout.fields.size(); ++i) {
    const FieldLayout& field = layout.fields[i];
    Place place{static_cast<std::uint32_t>(field.offset),
                static_cast<std::uint32_t>(field.def.length), Kind::number};
    DamagedValues values{static_cast<int>(i + 1), field.type, false, {}};
    switch (field.type) {
      case 'N':
        // An F field is read as N; its own letter says whether an exponent may follow.
        values.floating = field.stored_type == 'F';
        place.kind = values.floating ? Kind::floating : Kind::number;
        break;
      case 'D':
        place.kind = Kind::date;
        break;
      case 'L':
        place.kind = Kind::logical;
        break;
      default:
        continue;
    }
    places_.push_back(place);
    fields_.push_back(values);
  }
}

std::size_t ValueCheck::check(const char* record, std::uint32_t* bad) const {
  std::size_t found = 0;
  for (std::size_t i = 0; i < places_.size(); ++i) {
    const Place& place = places_[i];
    const char* bytes = record + place.offset;
    bool holds = true;
    switch (place.kind) {
      case Kind::number:
      case Kind::floating:
        holds = number(bytes, place.width, place.kind == Kind::floating);
        break;
      case Kind::date:
        holds = date(bytes, place.width);
        break;
      case Kind::logical:
        holds = logical(bytes, place.width);
        break;
    }
    if (!holds) bad[found++] = static_cast<std::uint32_t>(i);
  }
  return found;
}

}  // namespace campofix::platform
