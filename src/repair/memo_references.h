// The memo references of a table's records that name no memo its memo file holds, as a mend
// sets them blank (platform::names_no_memo): where the M fields lie in a record, and the
// blanking of a run of records' bytes, each reference blanked told as a divergence row.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/field_def.h"
#include "platform/table/memo_fit.h"
#include "repair/divergence.h"

namespace campofix::repair {

struct MemoPlace {
  int position = 0;        // 1-based
  std::size_t offset = 0;  // in the record, the deletion flag at 0
  std::size_t width = 0;
  std::string name;
};

// The M fields of `structure`, in field order.
std::vector<MemoPlace> memo_places(const platform::STRU& structure);

// Blanks in `records` whole records of `length` bytes at `bytes` (the first numbered `first`)
// every reference that names no memo of `memo`; how many it blanked, each counted in
// `per_place` (one count per place) and, when `divergences` is given, told as a row of
// `table`.
std::uint64_t blank_references(char* bytes, std::uint64_t records, std::size_t length,
                               std::uint64_t first, const std::vector<MemoPlace>& places,
                               const platform::MemoFit& memo, std::vector<std::uint64_t>* per_place,
                               std::string_view table, DivergenceSink* divergences);

}  // namespace campofix::repair
