/*
 * Builds short pieces of report text from numbers, bytes and record runs; the functions share no
 * state and don't call one another.
 */
#include "repair/report_format.h"

#include "repair/repair_texts.h"

namespace campofix::repair {

std::string format_number(long long value, int width) {
  const std::string digits = std::to_string(value);
  const std::size_t w = width < 0 ? 0 : static_cast<std::size_t>(width);
  // The minus sign takes a place too: -123 in width 3 gives "***", and a width of zero or less
  // gives an empty string.
  if (digits.size() > w) return std::string(w, '*');
  return std::string(w - digits.size(), ' ') + digits;
}

std::string hex_byte(std::uint8_t byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[byte >> 4], kDigits[byte & 0x0F]};
}

std::string record_numbers(const platform::DamagedRecords& records) {
  std::string out;
  for (const platform::RecordRun& run : records.runs) {
    if (!out.empty()) out += ", ";
    out += std::to_string(run.first);
    if (run.last != run.first) {
      out += '-';
      out += std::to_string(run.last);
    }
  }
  // The ending is added even when no run was listed.
  return records.all_kept() ? out : out + std::string(texts::kMoreRecords);
}

}  // namespace campofix::repair
