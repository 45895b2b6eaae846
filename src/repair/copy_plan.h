// How a rebuild's record copy takes each field of the new structure from the source's
// record, decided once per table: fields kept as stored that follow each other in both
// tables become one run of bytes, a name kept once with its very definition takes its
// memo reference or its bytes, and each copy of a duplicated name knows the earlier copies
// whose equal bytes mean an equal value. Both record loops follow it, the engine's and the
// one on worker threads.
#pragma once

#include <string>
#include <vector>

#include "platform/table/dbf_header.h"
#include "platform/table/table_engine.h"
#include "repair/dupl_map.h"

namespace campofix::repair {

struct CopySlots {
  int source = 0;   // the original table, at any record
  int rebuilt = 0;  // the new table, empty, sharing the source's memo file when it has one
};

enum class How { raw, memo_reference, merged };

struct FieldPlan {
  std::string name;
  int target = 0;            // position in the rebuilt table
  char type = 'C';           // the kept field's type
  std::vector<int> sources;  // positions in the source: the first field of the name, or every copy
  std::vector<char> types;   // the source fields' types
  std::vector<bool> exact;   // a copy of the kept field's very definition: bytes as stored
  // Per copy, the earlier copies whose equal bytes mean an equal value: of the same
  // definition, or (memo fields) naming the same memo.
  std::vector<std::vector<std::size_t>> alike;
  How how = How::merged;
};

// Fields kept as stored, consecutive in both tables: copied as one run of bytes.
struct Run {
  int target = 0;
  int source = 0;
  int count = 0;
};

struct CopyPlan {
  std::vector<FieldPlan> fields;
  std::vector<Run> runs;
  // The fields not in a run, in the plan's order: the per-record loops go through these
  // alone, not every field of a wide table.
  std::vector<std::size_t> written;
  platform::TableLayout source;  // where each field lies in a record of either table
  platform::TableLayout rebuilt;
};

// Preconditions as for copy_records (record_copy.h); the source slot is current after it.
CopyPlan plan_copy(platform::TableEngine& tables, CopySlots slots, const platform::STRU& VNOVASTRU,
                   const DUPL_MAP& XREGDUPL);

}  // namespace campofix::repair
