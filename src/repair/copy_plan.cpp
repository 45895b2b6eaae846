/*
 * Works out, before any record is copied, where each field of the new structure gets its value.
 * `plan_fields` resolves names to positions in both tables and picks how each field is taken,
 * `plan_runs` then joins neighbouring raw fields, and `plan_copy` lists the remaining ones and
 * adds both layouts. The engine answers for its current slot, so each group of queries follows its
 * own `select_slot`.
 */
#include "repair/copy_plan.h"

namespace campofix::repair {
namespace {

// Positions count from 1, so callers rule out 0 before asking.
char type_of(const platform::STRU& structure, int position) {
  return structure[static_cast<std::size_t>(position - 1)].type[0];
}

std::vector<FieldPlan> plan_fields(platform::TableEngine& tables, CopySlots slots,
                                   const platform::STRU& VNOVASTRU, const DUPL_MAP& XREGDUPL) {
  std::vector<FieldPlan> plan;
  (void)tables.select_slot(slots.rebuilt);
  const platform::STRU rebuilt = tables.structure();
  for (const platform::FIELD_DEF& field : VNOVASTRU) {
    FieldPlan p;
    p.name = field.name;
    // Looked up while the rebuilt table is current; the source positions wait for the slot change
    // below.
    p.target = tables.field_position(field.name);
    p.type = field.type.empty() ? 'C' : field.type[0];
    plan.push_back(std::move(p));
  }
  (void)tables.select_slot(slots.source);
  const platform::STRU source = tables.structure();
  for (FieldPlan& field : plan) {
    // One source by default; the first `XREGDUPL` entry of that name replaces it with its whole
    // list, which must not be empty because `front()` is read below.
    field.sources = {tables.field_position(field.name)};
    for (const DUPL_ENTRY& entry : XREGDUPL) {
      if (entry.name != field.name) continue;
      field.sources = entry.positions;
      break;
    }
    for (const int from : field.sources) {
      // A source that was not found is typed 'C' and is never exact.
      field.types.push_back(from > 0 ? type_of(source, from) : 'C');
      field.exact.push_back(field.target > 0 && from > 0 &&
                            rebuilt[static_cast<std::size_t>(field.target - 1)] ==
                                source[static_cast<std::size_t>(from - 1)]);
    }
    field.alike.resize(field.sources.size());
    for (std::size_t k = 0; k < field.sources.size(); ++k) {
      for (std::size_t j = 0; j < k && field.sources[k] > 0; ++j) {
        if (field.sources[j] <= 0) continue;
        const auto& a = source[static_cast<std::size_t>(field.sources[j] - 1)];
        const auto& b = source[static_cast<std::size_t>(field.sources[k] - 1)];
        const bool memos = field.types[j] == 'M' && field.types[k] == 'M';
        const bool same_definition =
            a.type == b.type && a.length == b.length && a.decimals == b.decimals;
        // For copies defined N 8 2, N 10 2 and N 8 2, `alike[2]` is {0} and the other two stay
        // empty. Memo fields pair whatever their length.
        if (memos || same_definition) field.alike[k].push_back(j);
      }
    }
    const int from = field.sources.front();
    const bool same_definition = field.target > 0 && from > 0 &&
                                 rebuilt[static_cast<std::size_t>(field.target - 1)] ==
                                     source[static_cast<std::size_t>(from - 1)];
    // Everything else stays `merged`: several sources, a missing field or a changed definition.
    if (field.sources.size() == 1 && same_definition) {
      field.how = field.type == 'M' ? How::memo_reference : How::raw;
    }
  }
  return plan;
}

std::vector<Run> plan_runs(const std::vector<FieldPlan>& plan) {
  std::vector<Run> runs;
  for (const FieldPlan& field : plan) {
    if (field.how != How::raw) continue;
    const int from = field.sources.front();
    // A run grows only if both positions follow on: targets 1, 2, 4 from sources 1, 2, 5 give {1,
    // 1, 2} and {4, 5, 1}.
    if (!runs.empty() && runs.back().target + runs.back().count == field.target &&
        runs.back().source + runs.back().count == from) {
      ++runs.back().count;
    } else {
      runs.push_back({field.target, from, 1});
    }
  }
  return runs;
}

}  // namespace

CopyPlan plan_copy(platform::TableEngine& tables, CopySlots slots, const platform::STRU& VNOVASTRU,
                   const DUPL_MAP& XREGDUPL) {
  CopyPlan plan;
  plan.fields = plan_fields(tables, slots, VNOVASTRU, XREGDUPL);
  plan.runs = plan_runs(plan.fields);
  for (std::size_t i = 0; i < plan.fields.size(); ++i) {
    if (plan.fields[i].how != How::raw) plan.written.push_back(i);
  }
  (void)tables.select_slot(slots.rebuilt);
  plan.rebuilt = tables.layout();
  (void)tables.select_slot(slots.source);
  plan.source = tables.layout();
  return plan;
}

}  // namespace campofix::repair
