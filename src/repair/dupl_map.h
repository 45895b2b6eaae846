// `BUSC_DUPL`: where the copies of each duplicated field name stand in a structure.
//
// Each DUPL_ENTRY lists every position of its name, in field order, so the row is
// {name, p1, p2, ..., pk} with k >= 2. A fixed three-slot row would drop or overwrite
// copies past the third; the merge of the rebuild looks at all of them.
#pragma once

#include <string>
#include <vector>

#include "platform/table/field_def.h"

namespace campofix::repair {

struct DUPL_ENTRY {
  std::string name;
  std::vector<int> positions;  // 1-based, ascending, at least two
  bool operator==(const DUPL_ENTRY&) const = default;
};

using DUPL_MAP = std::vector<DUPL_ENTRY>;

// One entry per duplicated name, in order of first appearance; empty when no name occurs
// twice. The structure is only read.
DUPL_MAP BUSC_DUPL(const platform::STRU& structure);

}  // namespace campofix::repair
