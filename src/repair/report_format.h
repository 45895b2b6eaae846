// Whole numbers as the run log shows them: right-aligned with leading blanks in a field
// (10 characters unless a line says otherwise), asterisks filling the field when the
// number is too wide for it.
#pragma once

#include <string>

namespace campofix::repair {

inline constexpr int kNumberWidth = 10;

std::string format_number(long long value, int width = kNumberWidth);

}  // namespace campofix::repair
