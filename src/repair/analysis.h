// `VALID_ESTRU`: which field names of a structure occur more than once, and the structure
// to rebuild with, one field per name. Names are compared exactly.
#pragma once

#include "platform/table/field_def.h"

namespace campofix::repair {

// Appends to the caller's lists (which the scan empties before each call):
// - VSTRUDUPL: every row whose name occurs more than once, in structure order;
// - VNOVASTRU: the rows whose names occur once, in order, then the first row of each
//   duplicated name in order of first appearance.
// Both hold the input's own rows, unaltered.
void VALID_ESTRU(const platform::STRU& VSTRU, platform::STRU& VNOVASTRU, platform::STRU& VSTRUDUPL);

}  // namespace campofix::repair
