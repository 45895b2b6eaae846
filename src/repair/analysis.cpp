/*
 * Splits a structure by counting, for each row, the rows that share its name, then adds back one
 * row per repeated name.
 */
#include "repair/analysis.h"

#include <algorithm>

namespace campofix::repair {

void VALID_ESTRU(const platform::STRU& VSTRU, platform::STRU& VNOVASTRU,
                 platform::STRU& VSTRUDUPL) {
  using platform::FIELD_DEF;
  for (const FIELD_DEF& field : VSTRU) {
    const auto count = std::count_if(VSTRU.begin(), VSTRU.end(), [&](const FIELD_DEF& other) {
      return other.name == field.name;
    });
    (count != 1 ? VSTRUDUPL : VNOVASTRU).push_back(field);
  }
  for (const FIELD_DEF& field : VSTRUDUPL) {
    // VNOVASTRU is searched as it grows, so the first copy shuts out the later ones: lengths 1, 2,
    // 3 of X leave only length 1.
    const bool present =
        std::any_of(VNOVASTRU.begin(), VNOVASTRU.end(),
                    [&](const FIELD_DEF& kept) { return kept.name == field.name; });
    if (!present) VNOVASTRU.push_back(field);
  }
}

}  // namespace campofix::repair
