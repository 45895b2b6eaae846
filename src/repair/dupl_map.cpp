/*
 * Makes one entry for each name that VALID_ESTRU puts among the duplicated fields, then scans the
 * whole structure again to collect that name's positions.
 */
#include "repair/dupl_map.h"

#include "repair/analysis.h"

namespace campofix::repair {

DUPL_MAP BUSC_DUPL(const platform::STRU& structure) {
  platform::STRU single;
  platform::STRU duplicated;
  VALID_ESTRU(structure, single, duplicated);

  DUPL_MAP map;
  for (const platform::FIELD_DEF& field : duplicated) {
    bool known = false;
    // A name met again in `duplicated` adds no second entry.
    for (const DUPL_ENTRY& entry : map) known = known || entry.name == field.name;
    if (!known) map.push_back({field.name, {}});
  }
  for (DUPL_ENTRY& entry : map) {
    for (std::size_t i = 0; i < structure.size(); ++i) {
      if (structure[i].name == entry.name) entry.positions.push_back(static_cast<int>(i) + 1);
    }
  }
  return map;
}

}  // namespace campofix::repair
