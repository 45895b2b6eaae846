// An exact sum of decimals for the control totals: no value ever passes through binary
// floating point or overflows. Values of up to 18 digits at the sum's scale are added in
// machine words (a positive and a negative one), which go into exact digits before they
// could overflow; so a record costs an addition, not a pass over the digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/table/value.h"

namespace campofix::repair {

class DecimalSum {
 public:
  explicit DecimalSum(int scale) : scale_(scale) {}

  void add(const platform::Decimal& value);
  // A numeric field's stored text, read as the field reads (Decimal::parse): what it makes
  // of blanks, signs and junk is what this adds. The common text, at most the sum's
  // decimals and 18 digits, is added without making a Decimal.
  void add_stored(std::string_view stored);
  // As add_stored, but bytes equal to the last text `other` was given take the value it made
  // of them, not read again: a sum of the copies of a field kept as it was.
  void add_stored_like(const DecimalSum& other, std::string_view stored);
  // Everything `other` summed: the sum of both parts, at the wider of their scales.
  void add_sum(const DecimalSum& other);

  // "-12.50", "0.00": the decimals of the sum's scale at least.
  std::string text();

 private:
  void add_word(std::uint64_t n, bool negative);
  void flush();
  void widen_to(int scale);

  int scale_;
  std::string positive_;  // digits at scale_, no sign
  std::string negative_;
  std::uint64_t pending_positive_ = 0;
  std::uint64_t pending_negative_ = 0;
  platform::Decimal parsed_;  // for the texts the quick way leaves
  // The last text add_stored took the quick way, and what it made of it at scale_.
  std::string last_;
  std::uint64_t last_word_ = 0;
  bool last_negative_ = false;
  bool last_quick_ = false;
};

}  // namespace campofix::repair
