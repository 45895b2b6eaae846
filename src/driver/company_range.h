// The company numbers a run may name, firma1 to firma999: the run form's fields, --first
// and --last, and the check all take them from here. The texts that state the range hold
// it as kCompanyRangeText, and the compiler holds that text to the numbers.
#pragma once

#include <string_view>

namespace campofix::driver {

inline constexpr int kFirstCompany = 1;
inline constexpr int kLastCompany = 999;
// As the usage error and the help state the range.
inline constexpr std::string_view kCompanyRangeText = "1 a 999";
// The run form's number fields: one 9 per digit of kLastCompany.
inline constexpr std::string_view kCompanyPicture = "999";

namespace company_range_detail {

consteval bool is_number(std::string_view text, int number) {
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return !text.empty() && value == number;
}

consteval bool digits_of_last(std::string_view picture) {
  int widest = 0;
  for (const char c : picture) {
    if (c != '9') return false;
    widest = widest * 10 + 9;
  }
  return widest >= kLastCompany && widest / 10 < kLastCompany;
}

}  // namespace company_range_detail

static_assert(
    company_range_detail::is_number(kCompanyRangeText.substr(0, kCompanyRangeText.find(' ')),
                                    kFirstCompany) &&
    company_range_detail::is_number(kCompanyRangeText.substr(kCompanyRangeText.rfind(' ') + 1),
                                    kLastCompany));
static_assert(company_range_detail::digits_of_last(kCompanyPicture));

}  // namespace campofix::driver
