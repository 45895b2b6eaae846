// The positive and the negative parts are kept apart, each as digits at one scale, and
// subtracted only when the text is made.
#include "repair/decimal_sum.h"

#include <algorithm>
#include <cstring>

namespace campofix::repair {
namespace {

// Adds decimal values exactly by reducing each one to an unsigned integer at the sum's scale. A
// value that fits 18 digits goes into a pending word for its sign, and a longer one is added
// straight to that sign's digit string. The pending words move into the strings by flush, which
// runs before a word could grow too large, before the scale changes and before text is made. The
// scale only ever widens, so words and strings stay at one scale. An empty string stands for zero,
// and text may be called between additions.
constexpr std::size_t kWordDigits = 18;
// Below this, plus a value under 10^18, stays below 2^64.
constexpr std::uint64_t kFlushAt = 8'000'000'000'000'000'000u;

void widen(std::string& digits, int by) {
  if (!digits.empty()) digits.append(static_cast<std::size_t>(by), '0');
}

// Both strings must be at one scale, since they are added from the right. "95" and "7" give 2
// carry 1, then 0 carry 1, and the last carry makes "102".
void add_digits(std::string& sum, const std::string& digits) {
  if (sum.size() < digits.size()) sum.insert(0, digits.size() - sum.size(), '0');
  int carry = 0;
  std::size_t i = sum.size();
  std::size_t j = digits.size();
  while (i > 0) {
    --i;
    int digit = (sum[i] - '0') + carry;
    if (j > 0) digit += digits[--j] - '0';
    sum[i] = static_cast<char>('0' + digit % 10);
    carry = digit / 10;
  }
  if (carry > 0) sum.insert(0, 1, static_cast<char>('0' + carry));
}

// Zero comes out empty however many zeros it had, so equal parts leave no digits in subtract.
std::string trimmed(const std::string& digits) {
  const std::size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? std::string() : digits.substr(first);
}

// Without leading zeros the longer number is the larger, and at equal length character order is
// numeric order: "0099" is less than "100".
bool less(const std::string& a, const std::string& b) {
  const std::string x = trimmed(a);
  const std::string y = trimmed(b);
  return x.size() != y.size() ? x.size() < y.size() : x < y;
}

// a - b for a >= b.
std::string subtract(const std::string& a, const std::string& b) {
  std::string out = trimmed(a);
  const std::string y = trimmed(b);
  int borrow = 0;
  std::size_t j = y.size();
  for (std::size_t i = out.size(); i > 0;) {
    --i;
    // A digit below zero borrows ten from the next: "1000" less "1" runs to "0999", trimmed to
    // "999". As a is not less than b, no borrow is left at the end.
    int digit = (out[i] - '0') - borrow - (j > 0 ? y[--j] - '0' : 0);
    borrow = digit < 0;
    out[i] = static_cast<char>('0' + digit + (borrow ? 10 : 0));
  }
  return trimmed(out);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_blank(char c) { return c == ' ' || c == '\0' || c == '\t'; }

}  // namespace

void DecimalSum::widen_to(int scale) {
  if (scale <= scale_) return;
  last_quick_ = false;  // its word was at the narrower scale
  // The pending words must reach the strings at the old scale: 150 at scale 2 becomes "150", then
  // "1500" at scale 3. Flushed after the change it would count as 0.150.
  flush();
  widen(positive_, scale - scale_);
  widen(negative_, scale - scale_);
  scale_ = scale;
}

void DecimalSum::add(const platform::Decimal& value) {
  if (value.is_zero()) return;
  widen_to(value.scale());
  const std::size_t zeros = static_cast<std::size_t>(scale_ - value.scale());
  const std::string& digits = value.digits();
  if (digits.size() + zeros <= kWordDigits) {
    std::uint64_t n = 0;
    for (const char c : digits) n = n * 10 + static_cast<std::uint64_t>(c - '0');
    for (std::size_t i = 0; i < zeros; ++i) n *= 10;
    add_word(n, value.negative());
    return;
  }
  std::string longer = digits;
  longer.append(zeros, '0');
  add_digits(value.negative() ? negative_ : positive_, longer);
}

// The grammar of Decimal::parse_in_place: blanks, a sign, digits, a point and digits, and
// whatever follows left unread. Leading zeros count towards the 18 digits here, which only
// sends such a text the longer way.
void DecimalSum::add_stored(std::string_view stored) {
  const char* p = stored.data();
  const char* const end = p + stored.size();
  // Numbers are stored right-aligned: eight blanks at a time first.
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020u;
  for (std::uint64_t eight = 0; end - p >= 8; p += 8) {
    std::memcpy(&eight, p, 8);
    if (eight != kEightBlanks) break;
  }
  while (p < end && is_blank(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  std::uint64_t n = 0;
  std::size_t digits = 0;
  // Up to 19 digits are taken over both loops, which still fit 64 bits; the nineteenth sends the
  // text to the exact way.
  while (p < end && is_digit(*p) && digits <= kWordDigits) {
    n = n * 10 + static_cast<std::uint64_t>(*p++ - '0');
    ++digits;
  }
  int decimals = 0;
  if (p < end && *p == '.') {
    ++p;
    while (p < end && is_digit(*p) && digits <= kWordDigits) {
      n = n * 10 + static_cast<std::uint64_t>(*p++ - '0');
      ++digits;
      ++decimals;
    }
  }
  const bool more_digits = p < end && is_digit(*p);
  // The digits n will have at the sum's scale: "1.5" at scale 2 has two and one zero to come, so n
  // goes from 15 to 150.
  const std::size_t widened = digits + static_cast<std::size_t>(std::max(scale_ - decimals, 0));
  if (more_digits || decimals > scale_ || widened > kWordDigits) {
    last_quick_ = false;
    parsed_.parse_in_place(stored);
    add(parsed_);
    return;
  }
  for (int i = decimals; i < scale_; ++i) n *= 10;
  // Kept even when the value is zero, so that a twin sum need not read blanks again.
  last_.assign(stored);
  last_word_ = n;
  last_negative_ = negative;
  last_quick_ = true;
  if (n != 0) add_word(n, negative);
}

void DecimalSum::add_stored_like(const DecimalSum& other, std::string_view stored) {
  // The remembered word holds only at the scale it was made for, so differing scales read the text
  // anew.
  if (!other.last_quick_ || other.scale_ != scale_ || stored != other.last_) {
    add_stored(stored);
    return;
  }
  if (other.last_word_ != 0) add_word(other.last_word_, other.last_negative_);
}

void DecimalSum::add_sum(const DecimalSum& other) {
  // A part of a few records holds its words alone, which add as words.
  if (other.scale_ == scale_ && other.positive_.empty() && other.negative_.empty()) {
    if (other.pending_positive_ != 0) add_word(other.pending_positive_, false);
    if (other.pending_negative_ != 0) add_word(other.pending_negative_, true);
    return;
  }
  DecimalSum part = other;
  // Only the narrower of the two is widened. The flushes stand apart because widen_to returns
  // without one when the scale already suffices.
  part.widen_to(scale_);
  part.flush();
  widen_to(part.scale_);
  flush();
  add_digits(positive_, part.positive_);
  add_digits(negative_, part.negative_);
}

void DecimalSum::add_word(std::uint64_t n, bool negative) {
  std::uint64_t& pending = negative ? pending_negative_ : pending_positive_;
  if (pending >= kFlushAt) flush();
  pending += n;
}

std::string DecimalSum::text() {
  flush();
  const bool negative = less(positive_, negative_);
  const std::string magnitude =
      negative ? subtract(negative_, positive_) : subtract(positive_, negative_);
  const std::size_t scale = static_cast<std::size_t>(scale_);
  // At least one digit stands before the point: "5" at scale 2 is padded to "005" and gives
  // "0.05", and an empty magnitude gives "0.00".
  const std::size_t width = std::max(magnitude.size(), scale + 1);
  std::string padded(width - magnitude.size(), '0');
  padded.append(magnitude);
  std::string out;
  if (negative && !magnitude.empty()) out.push_back('-');
  out.append(padded, 0, width - scale);
  if (scale > 0) {
    out.push_back('.');
    out.append(padded, width - scale, scale);
  }
  return out;
}

void DecimalSum::flush() {
  if (pending_positive_ != 0) add_digits(positive_, std::to_string(pending_positive_));
  if (pending_negative_ != 0) add_digits(negative_, std::to_string(pending_negative_));
  pending_positive_ = pending_negative_ = 0;
}

}  // namespace campofix::repair
