/*
 * Turns a whole number into text exactly as wide as its field.
 */
#include "repair/report_format.h"

namespace campofix::repair {

std::string format_number(long long value, int width) {
  const std::string digits = std::to_string(value);
  // A negative width counts as 0 and gives an empty string.
  const std::size_t w = width < 0 ? 0 : static_cast<std::size_t>(width);
  if (digits.size() > w) return std::string(w, '*');
  return std::string(w - digits.size(), ' ') + digits;
}

}  // namespace campofix::repair
