// Sums are kept as decimal digit strings (DecimalSum), so that no total ever passes through
// binary floating point or overflows.
#include "repair/control_totals.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

namespace campofix::repair {
namespace {

// Blanks and zeros alone, or no bytes at all, name no memo: "      0000" gives false, "        12"
// gives true.
bool filled_reference(std::string_view stored) {
  return stored.find_first_not_of(" 0") != std::string_view::npos;
}

}  // namespace

// Offsets start at 1 because byte 0 of a record is its deletion mark. For fields N 4, C 8, M 10,
// `end_` goes 1, 5, 13, 23, and the places kept are position 1 at offset 1 and position 3 at
// offset 13; the C field only moves `end_` on.
TotalsCounter::TotalsCounter(const platform::STRU& structure) {
  std::map<std::string, int> occurrences;
  // Names are counted over the whole structure first, so the first copy of a repeated name is
  // marked too, even when the other copy is neither N nor M.
  for (const platform::FIELD_DEF& field : structure) ++occurrences[field.name];
  int position = 0;
  for (const platform::FIELD_DEF& field : structure) {
    const std::size_t width = static_cast<std::size_t>(field.length);
    ++position;
    end_ += width;
    if (field.type != "N" && field.type != "M") continue;
    // `places_`, `totals_.fields` and `sums_` grow together, so one index serves all three; an M
    // field gets a sum as well, which keeps them aligned.
    places_.push_back({position, end_ - width, width});
    totals_.fields.push_back({field.name, field.type[0], "0", 0, occurrences[field.name] > 1});
    sums_.emplace_back(field.decimals);
  }
}

void TotalsCounter::pair_with(const TotalsCounter& other) {
  // Starts every field at -1, so M fields and names without an N field in `other` stay unpaired
  // and an earlier pairing is dropped.
  twins_.assign(totals_.fields.size(), -1);
  for (std::size_t f = 0; f < totals_.fields.size(); ++f) {
    if (totals_.fields[f].type != 'N') continue;
    for (std::size_t g = 0; g < other.totals_.fields.size(); ++g) {
      const FieldTotal& twin = other.totals_.fields[g];
      if (twin.type == 'N' && twin.name == totals_.fields[f].name) {
        twins_[f] = static_cast<int>(g);
        break;
      }
    }
  }
}

void TotalsCounter::add_current(platform::TableEngine& tables, const TotalsCounter* twins) {
  // One read of the record, its fields taken where they lie in it; empty only at the end of
  // the file or after a failed read given up, which gives the whole rebuild up.
  const std::string_view record = tables.read_record();
  // `end_` is at least 1, so an empty record never gets to `add_record`, which reads the first
  // byte unchecked.
  if (record.size() >= end_) {
    add_record(record, twins);
    return;
  }
  // The record is counted before the empty test, so a read that gave nothing still raises the
  // count. Twins are not used on this path.
  ++totals_.records;
  if (record.empty()) return;
  totals_.deleted += record[0] == '*';
  // A record its fields do not fill as listed is read field by field, as the engine places
  // them.
  for (std::size_t f = 0; f < places_.size(); ++f) {
    const std::string_view stored = tables.read_raw(places_[f].position);
    if (totals_.fields[f].type == 'M') {
      totals_.fields[f].filled += filled_reference(stored);
    } else {
      sums_[f].add_stored(stored);
    }
  }
}

// `record` must hold at least `end_` bytes, since the fields are cut out at fixed offsets.
void TotalsCounter::add_record(std::string_view record, const TotalsCounter* twins) {
  ++totals_.records;
  totals_.deleted += record[0] == '*';
  add_fields(record, twins);
}

// Without `twins`, or before `pair_with` has filled `twins_`, each N field is read from its own
// bytes.
void TotalsCounter::add_fields(std::string_view record, const TotalsCounter* twins) {
  for (std::size_t f = 0; f < places_.size(); ++f) {
    const Place& place = places_[f];
    const std::string_view stored = record.substr(place.offset, place.width);
    if (totals_.fields[f].type == 'M') {
      totals_.fields[f].filled += filled_reference(stored);
    } else if (twins != nullptr && f < twins_.size() && twins_[f] >= 0) {
      sums_[f].add_stored_like(twins->sums_[static_cast<std::size_t>(twins_[f])], stored);
    } else {
      sums_[f].add_stored(stored);
    }
  }
}

// Fields are matched by index alone, so both counters need the same N and M fields in the same
// order.
void TotalsCounter::add_counts(const TotalsCounter& other) {
  totals_.records += other.totals_.records;
  totals_.deleted += other.totals_.deleted;
  for (std::size_t f = 0; f < places_.size(); ++f) {
    totals_.fields[f].filled += other.totals_.fields[f].filled;
    totals_.fields[f].blanked += other.totals_.fields[f].blanked;
    sums_[f].add_sum(other.sums_[f]);
  }
}

// `position` counts all fields of the structure from 1 and is not an index into `places_`; a
// position that is neither an N nor an M field changes nothing.
void TotalsCounter::add_blanked(int position) {
  for (std::size_t f = 0; f < places_.size(); ++f) {
    if (places_[f].position == position) ++totals_.fields[f].blanked;
  }
}

// The sums become text only in the returned copy, so the counter can go on adding afterwards.
ControlTotals TotalsCounter::totals() {
  ControlTotals out = totals_;
  for (std::size_t f = 0; f < sums_.size(); ++f) {
    if (out.fields[f].type == 'N') out.fields[f].sum = sums_[f].text();
  }
  return out;
}

ControlTotals count_totals(platform::TableEngine& tables, int slot, platform::Meter* meter) {
  (void)tables.select_slot(slot);
  // The counter takes its structure from the current slot, so the slot has to be selected first.
  TotalsCounter counter(tables.structure());
  const std::uint64_t records = tables.record_count();
  std::uint64_t counted = 0;
  tables.go_top();
  while (!tables.eof()) {
    counter.add_current(tables);
    tables.skip();
    // `counted` advances only when there is a meter, since the test stops at a null one.
    if (meter != nullptr && ++counted % platform::kRecordsMetered == 0) {
      meter->at(counted, records);
    }
  }
  return counter.totals();
}

// Fields are looked up by name, so one that moved still matches; a field found only in `after` is
// not reported.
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
    // An M field agrees when kept and blanked references add up to the old count: 10 before
    // matches 8 filled and 2 blanked. N sums are compared as text.
    const bool same =
        kept->type == field.type &&
        (field.type == 'M' ? kept->filled + kept->blanked == field.filled : kept->sum == field.sum);
    if (!same) return TotalsDifference{field.name, shown(field), shown(*kept)};
  }
  return std::nullopt;
}

}  // namespace campofix::repair
