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

  // "-12.50", "0.00": the decimals of the sum's scale at least.
  std::string text();

 private:
  void add_word(std::uint64_t n, bool negative);
  void flush();

  int scale_;
  std::string positive_;  // digits at scale_, no sign
  std::string negative_;
  std::uint64_t pending_positive_ = 0;
  std::uint64_t pending_negative_ = 0;
  platform::Decimal parsed_;  // for the texts the quick way leaves
};

}  // namespace campofix::repair
