// Decimals are kept as a digit string and a scale, normalised (no leading zeros, no
// trailing zeros after the point, zero never negative) so that equal numbers compare
// equal member by member.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/table/value.h"

namespace campofix::platform {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Past the blanks before a number. Numbers are stored right-aligned, so a field often
// starts with several blanks: eight bytes at a time, the first one that is not a blank
// found from the bits that differ.
const char* skip_blanks(const char* p, const char* end) {
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020u;
  while (end - p >= 8) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, p, 8);
    const std::uint64_t differ = eight ^ kEightBlanks;
    if (differ != 0) {
      if constexpr (std::endian::native == std::endian::little) p += std::countr_zero(differ) / 8;
      break;
    }
    p += 8;
  }
  while (p < end && (*p == ' ' || *p == '\0' || *p == '\t')) ++p;
  return p;
}

// Adds one in the last place of a digit string; "999" becomes "1000".
void increment(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return;
    }
    *it = '0';
  }
  digits.insert(digits.begin(), '1');
}

}  // namespace

Decimal Decimal::parse(std::string_view text) {
  Decimal d;
  d.parse_in_place(text);
  return d;
}

void Decimal::parse_in_place(std::string_view text) {
  const char* const end = text.data() + text.size();
  const char* p = skip_blanks(text.data(), end);
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  const char* int_begin = p;
  while (p < end && is_digit(*p)) ++p;
  const char* const int_end = p;
  const char* frac_begin = p;
  const char* frac_end = p;
  if (p < end && *p == '.') {
    frac_begin = ++p;
    while (p < end && is_digit(*p)) ++p;
    frac_end = p;
  }
  while (int_begin < int_end && *int_begin == '0') ++int_begin;
  while (frac_end > frac_begin && frac_end[-1] == '0') --frac_end;
  digits_.clear();
  negative_ = false;
  scale_ = static_cast<int>(frac_end - frac_begin);
  if (int_begin == int_end) {
    while (frac_begin < frac_end && *frac_begin == '0') ++frac_begin;
    if (frac_begin == frac_end) {
      scale_ = 0;
      return;
    }
  }
  negative_ = negative;
  digits_.assign(int_begin, static_cast<std::size_t>(int_end - int_begin));
  const std::size_t frac_len = static_cast<std::size_t>(frac_end - frac_begin);
  if (frac_len > 0) digits_.append(frac_begin, frac_len);
}

bool Decimal::is_zero() const { return digits_.empty(); }

std::string Decimal::format(int width, int decimals) const {
  decimals = std::max(decimals, 0);
  // The digits of the value at `decimals` places: digits_ (or a rounded copy) followed by
  // `zeros` zeros, preceded by `lead` zeros when there are fewer digits than places.
  std::string rounded;
  const std::string* digits = &digits_;
  std::size_t zeros = 0;
  if (scale_ > decimals) {
    const std::size_t drop = static_cast<std::size_t>(scale_ - decimals);
    rounded = digits_.substr(0, digits_.size() - std::min(drop, digits_.size()));
    if (drop <= digits_.size() && digits_[digits_.size() - drop] >= '5') increment(rounded);
    digits = &rounded;
  } else {
    zeros = static_cast<std::size_t>(decimals - scale_);
  }
  const std::size_t frac_len = static_cast<std::size_t>(decimals);
  const std::size_t stored = digits->size() + zeros;
  const std::size_t lead = stored < frac_len ? frac_len - stored : 0;
  const std::size_t total = stored + lead;
  auto digit = [&](std::size_t i) {
    if (i < lead) return '0';
    i -= lead;
    return i < digits->size() ? (*digits)[i] : '0';
  };
  const std::size_t int_len = total - frac_len;  // digits_ has no leading zeros
  const bool zero = digits->find_first_not_of('0') == std::string::npos;
  const std::size_t int_digits = zero || lead > 0 ? 0 : int_len;
  const bool sign = negative_ && !zero;
  const std::size_t room = static_cast<std::size_t>(std::max(width, 0));
  const std::size_t frac_part = frac_len > 0 ? frac_len + 1 : 0;
  std::size_t length = (sign ? 1 : 0) + std::max<std::size_t>(int_digits, 1) + frac_part;
  // "0.50" where it fits, else ".50"
  const bool lead_zero = int_digits == 0 && (length <= room || frac_len == 0);
  if (int_digits == 0 && !lead_zero) --length;
  if (length > room) return {};
  std::string text(room, ' ');
  char* out = text.data() + (room - length);
  if (sign) *out++ = '-';
  if (lead_zero) *out++ = '0';
  for (std::size_t i = int_len - int_digits; i < int_len; ++i) *out++ = digit(i);
  if (frac_len > 0) {
    *out++ = '.';
    for (std::size_t i = int_len; i < total; ++i) *out++ = digit(i);
  }
  return text;
}

std::string Decimal::to_string() const {
  if (digits_.empty()) return "0";
  const std::size_t frac_len = static_cast<std::size_t>(scale_);
  std::string out = negative_ ? "-" : "";
  if (digits_.size() <= frac_len) {
    out += "0.";
    out.append(frac_len - digits_.size(), '0');
    return out + digits_;
  }
  out.append(digits_, 0, digits_.size() - frac_len);
  if (frac_len > 0) {
    out += '.';
    out.append(digits_, digits_.size() - frac_len, frac_len);
  }
  return out;
}

bool Decimal::operator==(const Decimal& other) const {
  return negative_ == other.negative_ && digits_ == other.digits_ && scale_ == other.scale_;
}

}  // namespace campofix::platform
