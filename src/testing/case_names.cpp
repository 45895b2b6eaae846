#include "testing/case_names.h"

namespace campofix::test_support {
namespace {

bool letter_or_digit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string case_name_of(std::size_t index, std::string_view about) {
  std::string name = index < 10 ? "0" : "";
  name += std::to_string(index);
  bool gap = true;
  for (const char c : about) {
    if (!letter_or_digit(c)) {
      gap = true;
      continue;
    }
    if (gap) name += '_';
    name += c;
    gap = false;
  }
  // Never the bare number GoogleTest's own generator gives, which the test-name check
  // takes for a suite without a generator.
  if (name.find('_') == std::string::npos) name += "_case";
  return name;
}

}  // namespace campofix::test_support
