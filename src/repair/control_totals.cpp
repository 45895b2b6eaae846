// Sums are kept as decimal digit strings (DecimalSum), so that no total ever passes through
// binary floating point or overflows.
#include "repair/control_totals.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

namespace campofix::repair {
namespace {

bool filled_reference(std::string_view stored) {
  return stored.find_first_not_of(" 0") != std::string_view::npos;
}

}  // namespace

TotalsCounter::TotalsCounter(const platform::STRU& structure) {
  std::map<std::string, int> occurrences;
  for (const platform::FIELD_DEF& field : structure) ++occurrences[field.name];
  for (std::size_t i = 0; i < structure.size(); ++i) {
    const platform::FIELD_DEF& field = structure[i];
    if (field.type != "N" && field.type != "M") continue;
    positions_.push_back(static_cast<int>(i) + 1);
    totals_.fields.push_back({field.name, field.type[0], "0", 0, occurrences[field.name] > 1});
    sums_.emplace_back(field.decimals);
  }
}

void TotalsCounter::add_current(platform::TableEngine& tables) {
  ++totals_.records;
  totals_.deleted += tables.deleted();
  for (std::size_t f = 0; f < positions_.size(); ++f) {
    const std::string_view stored = tables.read_raw(positions_[f]);
    if (totals_.fields[f].type == 'M') {
      totals_.fields[f].filled += filled_reference(stored);
    } else {
      sums_[f].add_stored(stored);
    }
  }
}

ControlTotals TotalsCounter::totals() {
  ControlTotals out = totals_;
  for (std::size_t f = 0; f < sums_.size(); ++f) {
    if (out.fields[f].type == 'N') out.fields[f].sum = sums_[f].text();
  }
  return out;
}

ControlTotals count_totals(platform::TableEngine& tables, int slot) {
  (void)tables.select_slot(slot);
  TotalsCounter counter(tables.structure());
  tables.go_top();
  while (!tables.eof()) {
    counter.add_current(tables);
    tables.skip();
  }
  return counter.totals();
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
