// Decimals are kept as a digit string and a scale, normalised (no leading zeros, no
// trailing zeros after the point, zero never negative) so that equal numbers compare
// equal member by member.
#include <algorithm>

#include "platform/table/value.h"

namespace campofix::platform {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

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
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\0' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  std::string digits;
  while (i < text.size() && is_digit(text[i])) digits += text[i++];
  int scale = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) {
      digits += text[i++];
      ++scale;
    }
  }
  while (scale > 0 && digits.back() == '0') {
    digits.pop_back();
    --scale;
  }
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  Decimal d;
  if (!digits.empty()) {
    d.negative_ = negative;
    d.digits_ = std::move(digits);
    d.scale_ = scale;
  }
  return d;
}

bool Decimal::is_zero() const { return digits_.empty(); }

std::string Decimal::format(int width, int decimals) const {
  decimals = std::max(decimals, 0);
  std::string digits = digits_;
  if (scale_ > decimals) {
    const std::size_t drop = static_cast<std::size_t>(scale_ - decimals);
    const bool round_up = drop <= digits.size() && digits[digits.size() - drop] >= '5';
    digits.erase(digits.size() - std::min(drop, digits.size()));
    if (round_up) increment(digits);
  } else {
    digits.append(static_cast<std::size_t>(decimals - scale_), '0');
  }
  const std::size_t frac_len = static_cast<std::size_t>(decimals);
  if (digits.size() < frac_len) digits.insert(0, frac_len - digits.size(), '0');
  std::string int_part = digits.substr(0, digits.size() - frac_len);
  int_part.erase(0, std::min(int_part.find_first_not_of('0'), int_part.size()));
  const bool zero = digits.find_first_not_of('0') == std::string::npos;
  const std::string sign = negative_ && !zero ? "-" : "";
  const std::string frac = frac_len > 0 ? "." + digits.substr(digits.size() - frac_len) : "";
  std::string text = sign + (int_part.empty() ? "0" : int_part) + frac;
  if (text.size() > static_cast<std::size_t>(std::max(width, 0)) && int_part.empty() &&
      frac_len > 0) {
    text = sign + frac;  // ".50" where "0.50" does not fit
  }
  if (text.size() > static_cast<std::size_t>(std::max(width, 0))) return {};
  return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
}

std::string Decimal::to_string() const {
  if (digits_.empty()) return "0";
  std::string digits = digits_;
  const std::size_t frac_len = static_cast<std::size_t>(scale_);
  if (digits.size() <= frac_len) digits.insert(0, frac_len - digits.size() + 1, '0');
  if (frac_len > 0) digits.insert(digits.size() - frac_len, ".");
  return (negative_ ? "-" : "") + digits;
}

bool Decimal::operator==(const Decimal& other) const {
  return negative_ == other.negative_ && digits_ == other.digits_ && scale_ == other.scale_;
}

}  // namespace campofix::platform
