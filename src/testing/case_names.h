// Names for the cases of a parameterised test suite, so that a case keeps its name from
// build to build, `ctest -R` can pick it, and a failure says which case broke: its place
// in the list and what it is about, letters, digits and underscores only, as GoogleTest
// wants them. "--check --first 3" as case 8 is "08_check_first_3"; what holds no letter or
// digit (a byte of code page 850, a blank) gives the place and "case": "03_case".
//
//   INSTANTIATE_TEST_SUITE_P(Cases, OptionsTest, testing::Values(...),
//                            [](const auto& info) {
//                              return test_support::case_name(c.index, c.param.words);
//                            });
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace campofix::test_support {

// The name from the place and the text that says what the case is about.
std::string case_name_of(std::size_t index, std::string_view about);

namespace case_name_detail {

inline void put(std::string& about, std::string_view part) {
  about += ' ';
  about += part;
}
inline void put(std::string& about, const char* part) { put(about, std::string_view(part)); }
inline void put(std::string& about, const std::string& part) { put(about, std::string_view(part)); }
template <typename Number>
requires std::is_arithmetic_v<Number>
void put(std::string& about, Number part) { put(about, std::to_string(part)); }
// A list of words (the command line of a case, typed keys given as names).
template <typename Range>
requires requires(const Range& r) { r.begin(), r.end(); }
void put(std::string& about, const Range& parts) {
  for (const auto& part : parts) put(about, part);
}

}  // namespace case_name_detail

// The name from the place and the parts that say what the case is about: texts, numbers,
// or lists of texts.
template <typename... Parts>
std::string case_name(std::size_t index, const Parts&... parts) {
  std::string about;
  (case_name_detail::put(about, parts), ...);
  return case_name_of(index, about);
}

}  // namespace campofix::test_support
