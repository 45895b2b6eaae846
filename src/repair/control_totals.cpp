// Sums are kept as decimal digit strings, so that no total ever passes through binary
// floating point or overflows.
#include "repair/control_totals.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

#include "platform/table/value.h"

namespace campofix::repair {
namespace {

// An exact sum of decimals: the positive and the negative parts apart, each as digits at
// one scale (no sign), subtracted at the end. Values of up to 18 digits at that scale are
// first added in a machine word per part, which goes into the digits before it could
// overflow, before the scale widens and before the text is made; so a record costs an
// addition, not a pass over the digits.
class DecimalSum {
 public:
  explicit DecimalSum(int scale) : scale_(scale) {}

  void add(const platform::Decimal& value) {
    if (value.is_zero()) return;
    if (value.scale() > scale_) {
      flush();
      widen(positive_, value.scale() - scale_);
      widen(negative_, value.scale() - scale_);
      scale_ = value.scale();
    }
    const std::size_t zeros = static_cast<std::size_t>(scale_ - value.scale());
    const std::string& digits = value.digits();
    if (digits.size() + zeros <= kWordDigits) {
      std::uint64_t n = 0;
      for (const char c : digits) n = n * 10 + static_cast<std::uint64_t>(c - '0');
      for (std::size_t i = 0; i < zeros; ++i) n *= 10;
      std::uint64_t& pending = value.negative() ? pending_negative_ : pending_positive_;
      // Below kFlushAt plus a value under 10^18 stays below 2^64.
      if (pending >= kFlushAt) flush();
      pending += n;
      return;
    }
    std::string longer = digits;
    longer.append(zeros, '0');
    add_digits(value.negative() ? negative_ : positive_, longer);
  }

  // "-12.50", "0.00": the field's decimals at least.
  std::string text() {
    flush();
    const bool negative = less(positive_, negative_);
    const std::string magnitude =
        negative ? subtract(negative_, positive_) : subtract(positive_, negative_);
    const std::size_t scale = static_cast<std::size_t>(scale_);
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

 private:
  static constexpr std::size_t kWordDigits = 18;
  static constexpr std::uint64_t kFlushAt = 8'000'000'000'000'000'000u;

  void flush() {
    if (pending_positive_ != 0) add_digits(positive_, std::to_string(pending_positive_));
    if (pending_negative_ != 0) add_digits(negative_, std::to_string(pending_negative_));
    pending_positive_ = pending_negative_ = 0;
  }

  static void widen(std::string& digits, int by) {
    if (!digits.empty()) digits.append(static_cast<std::size_t>(by), '0');
  }

  static void add_digits(std::string& sum, const std::string& digits) {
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

  static std::string trimmed(const std::string& digits) {
    const std::size_t first = digits.find_first_not_of('0');
    return first == std::string::npos ? std::string() : digits.substr(first);
  }

  static bool less(const std::string& a, const std::string& b) {
    const std::string x = trimmed(a);
    const std::string y = trimmed(b);
    return x.size() != y.size() ? x.size() < y.size() : x < y;
  }

  // a - b for a >= b.
  static std::string subtract(const std::string& a, const std::string& b) {
    std::string out = trimmed(a);
    const std::string y = trimmed(b);
    int borrow = 0;
    std::size_t j = y.size();
    for (std::size_t i = out.size(); i > 0;) {
      --i;
      int digit = (out[i] - '0') - borrow - (j > 0 ? y[--j] - '0' : 0);
      borrow = digit < 0;
      out[i] = static_cast<char>('0' + digit + (borrow ? 10 : 0));
    }
    return trimmed(out);
  }

  int scale_;
  std::string positive_;
  std::string negative_;
  std::uint64_t pending_positive_ = 0;
  std::uint64_t pending_negative_ = 0;
};

bool filled_reference(std::string_view stored) {
  return stored.find_first_not_of(" 0") != std::string_view::npos;
}

}  // namespace

ControlTotals count_totals(platform::TableEngine& tables, int slot) {
  ControlTotals totals;
  (void)tables.select_slot(slot);
  const platform::STRU structure = tables.structure();
  std::vector<int> positions;
  std::vector<DecimalSum> sums;
  std::map<std::string, int> occurrences;
  for (const platform::FIELD_DEF& field : structure) ++occurrences[field.name];
  for (std::size_t i = 0; i < structure.size(); ++i) {
    const platform::FIELD_DEF& field = structure[i];
    if (field.type != "N" && field.type != "M") continue;
    positions.push_back(static_cast<int>(i) + 1);
    totals.fields.push_back({field.name, field.type[0], "0", 0, occurrences[field.name] > 1});
    sums.emplace_back(field.decimals);
  }
  platform::Decimal value;
  tables.go_top();
  while (!tables.eof()) {
    ++totals.records;
    totals.deleted += tables.deleted();
    for (std::size_t f = 0; f < positions.size(); ++f) {
      if (totals.fields[f].type == 'M') {
        totals.fields[f].filled += filled_reference(tables.read_raw(positions[f]));
        continue;
      }
      // The stored text read as a numeric field reads (Decimal::parse), without a Value.
      value.parse_in_place(tables.read_raw(positions[f]));
      sums[f].add(value);
    }
    tables.skip();
  }
  for (std::size_t f = 0; f < sums.size(); ++f) {
    if (totals.fields[f].type == 'N') totals.fields[f].sum = sums[f].text();
  }
  return totals;
}

std::optional<TotalsDifference> differ_where_kept(const ControlTotals& before,
                                                  const ControlTotals& after) {
  if (before.records != after.records) {
    return TotalsDifference{"", std::to_string(before.records), std::to_string(after.records)};
  }
  if (before.deleted != after.deleted) {
    return TotalsDifference{"*", std::to_string(before.deleted), std::to_string(after.deleted)};
  }
  for (const FieldTotal& field : before.fields) {
    if (field.duplicated) continue;
    const auto kept = std::find_if(after.fields.begin(), after.fields.end(),
                                   [&](const FieldTotal& f) { return f.name == field.name; });
    const auto shown = [](const FieldTotal& f) {
      return f.type == 'M' ? std::to_string(f.filled) : f.sum;
    };
    if (kept == after.fields.end()) return TotalsDifference{field.name, shown(field), ""};
    if (!(*kept == field)) return TotalsDifference{field.name, shown(field), shown(*kept)};
  }
  return std::nullopt;
}

}  // namespace campofix::repair
