// Whole numbers as the run log shows them: right-aligned with leading blanks in a field
// (10 characters unless a line says otherwise), asterisks filling the field when the
// number is too wide for it. Damaged records by their numbers, as the run log and the
// check list them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/table/size_fit.h"

namespace campofix::repair {

inline constexpr int kNumberWidth = 10;

std::string format_number(long long value, int width = kNumberWidth);

// A byte as two upper-case hexadecimal digits ("8B"), as a version byte is named after "0x".
std::string hex_byte(std::uint8_t byte);

// The runs of the records kept, "10, 57-60", and ", ..." when more follow.
std::string record_numbers(const platform::DamagedRecords& records);

}  // namespace campofix::repair
