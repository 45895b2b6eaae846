/*
 * Lays out a record's M fields once as byte ranges, then edits those ranges in place in a run of
 * raw records.
 */
#include "repair/memo_references.h"

#include <algorithm>
#include <cstring>

namespace campofix::repair {

std::vector<MemoPlace> memo_places(const platform::STRU& structure) {
  std::vector<MemoPlace> places;
  // Starts past the deletion flag: after a C field of 4 and an N field of 3, an M field gets
  // offset 1 + 4 + 3 = 8.
  std::size_t offset = 1;
  int position = 0;
  for (const platform::FIELD_DEF& field : structure) {
    ++position;
    const std::size_t width = static_cast<std::size_t>(field.length);
    if (field.type == "M") places.push_back({position, offset, width, field.name});
    offset += width;
  }
  return places;
}

// Adds to the counts `per_place` already holds, so it must have an entry for each place
// beforehand.
std::uint64_t blank_references(char* bytes, std::uint64_t records, std::size_t length,
                               std::uint64_t first, const std::vector<MemoPlace>& places,
                               const platform::MemoFit& memo, std::vector<std::uint64_t>* per_place,
                               std::string_view table, DivergenceSink* divergences) {
  std::uint64_t blanked = 0;
  for (std::uint64_t r = 0; r < records; ++r) {
    char* record = bytes + r * length;
    for (std::size_t p = 0; p < places.size(); ++p) {
      const MemoPlace& place = places[p];
      char* field = record + place.offset;
      const std::string_view stored(field, place.width);
      if (!platform::names_no_memo(platform::memo_reference(stored), memo)) continue;
      if (divergences != nullptr) {
        Divergence row;
        row.table = table;
        // With `first` 101, the third record of the run (`r` 2) is told as 103.
        row.record = first + r;
        row.field = place.name;
        std::string_view shown = stored;
        while (!shown.empty() && shown.front() == ' ') shown.remove_prefix(1);
        while (!shown.empty() && shown.back() == ' ') shown.remove_suffix(1);
        row.dropped = shown;
        row.position = place.position;
        row.reason = DivergenceReason::absent_memo;
        divergences->add(row);
      }
      // Comes after the row is added, since `stored` and `shown` view these same bytes and would
      // read as spaces.
      std::memset(field, ' ', place.width);
      ++blanked;
      if (per_place != nullptr) ++(*per_place)[p];
    }
  }
  return blanked;
}

}  // namespace campofix::repair
