#include "repair/record_copy.h"

#include <vector>

namespace campofix::repair {
namespace {

struct FieldPlan {
  int target = 0;            // position in ORIG
  std::vector<int> sources;  // positions in COPIA: the first field of the name, or every copy
};

std::vector<FieldPlan> plan_fields(platform::TableEngine& tables, const platform::STRU& VNOVASTRU,
                                   const DUPL_MAP& XREGDUPL) {
  std::vector<FieldPlan> plan;
  (void)tables.select(kRebuiltAlias);
  for (const platform::FIELD_DEF& field : VNOVASTRU) {
    plan.push_back({tables.field_position(field.name), {}});
  }
  (void)tables.select(kBackupAlias);
  for (std::size_t i = 0; i < VNOVASTRU.size(); ++i) {
    const std::string& name = VNOVASTRU[i].name;
    plan[i].sources.push_back(tables.field_position(name));
    for (const DUPL_ENTRY& entry : XREGDUPL) {
      if (entry.name != name) continue;
      plan[i].sources = entry.positions;
      break;
    }
  }
  return plan;
}

}  // namespace

void copy_records(platform::TableEngine& tables, const platform::STRU& VNOVASTRU,
                  const DUPL_MAP& XREGDUPL) {
  const std::vector<FieldPlan> plan = plan_fields(tables, VNOVASTRU, XREGDUPL);
  struct Merged {
    platform::Value first;
    platform::Value chosen;
    bool from_other_copy = false;
  };
  std::vector<Merged> values(plan.size());

  tables.go_top();
  while (!tables.eof()) {
    for (std::size_t i = 0; i < plan.size(); ++i) {
      Merged& m = values[i];
      const std::vector<int>& sources = plan[i].sources;
      m.first = tables.read(sources.front());
      m.from_other_copy = false;
      if (sources.size() == 1 || !m.first.is_empty()) continue;
      for (std::size_t c = 1; c < sources.size(); ++c) {
        platform::Value copy = tables.read(sources[c]);
        if (copy.is_empty()) continue;
        m.chosen = std::move(copy);
        m.from_other_copy = true;
        break;
      }
    }
    (void)tables.select(kRebuiltAlias);
    tables.append();
    for (std::size_t i = 0; i < plan.size(); ++i) {
      tables.write(plan[i].target, values[i].first);
      if (values[i].from_other_copy) tables.write(plan[i].target, values[i].chosen);
    }
    (void)tables.select(kBackupAlias);
    tables.skip();
  }
}

}  // namespace campofix::repair
