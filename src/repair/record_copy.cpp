#include "repair/record_copy.h"

#include <string_view>
#include <vector>

namespace campofix::repair {
namespace {

struct FieldPlan {
  int target = 0;            // position in ORIG
  std::vector<int> sources;  // positions in COPIA: the first field of the name, or every copy
  bool raw = false;          // one source of the very same definition: its bytes as stored
};

struct Plan {
  int rebuilt_slot = 0;
  int backup_slot = 0;
  std::vector<FieldPlan> fields;
};

Plan plan_fields(platform::TableEngine& tables, const platform::STRU& VNOVASTRU,
                 const DUPL_MAP& XREGDUPL) {
  Plan plan;
  (void)tables.select(kRebuiltAlias);
  plan.rebuilt_slot = tables.current_slot();
  const platform::STRU rebuilt = tables.structure();
  for (const platform::FIELD_DEF& field : VNOVASTRU) {
    plan.fields.push_back({tables.field_position(field.name), {}, false});
  }
  (void)tables.select(kBackupAlias);
  plan.backup_slot = tables.current_slot();
  const platform::STRU backup = tables.structure();
  for (std::size_t i = 0; i < VNOVASTRU.size(); ++i) {
    FieldPlan& field = plan.fields[i];
    const std::string& name = VNOVASTRU[i].name;
    field.sources.push_back(tables.field_position(name));
    for (const DUPL_ENTRY& entry : XREGDUPL) {
      if (entry.name != name) continue;
      field.sources = entry.positions;
      break;
    }
    // A memo pointer names a block of the old memo file, so memos always go as values.
    const int from = field.sources.front();
    field.raw = field.sources.size() == 1 && field.target > 0 && from > 0 &&
                rebuilt[static_cast<std::size_t>(field.target - 1)] ==
                    backup[static_cast<std::size_t>(from - 1)] &&
                VNOVASTRU[i].type != "M";
  }
  return plan;
}

}  // namespace

void copy_records(platform::TableEngine& tables, const platform::STRU& VNOVASTRU,
                  const DUPL_MAP& XREGDUPL) {
  const Plan plan = plan_fields(tables, VNOVASTRU, XREGDUPL);
  struct Merged {
    platform::Value first;
    platform::Value chosen;
    bool from_other_copy = false;
    std::string_view bytes;  // a raw field's, valid until COPIA moves
  };
  std::vector<Merged> values(plan.fields.size());

  const int given_up_before = tables.given_up();
  tables.go_top();
  while (!tables.eof() && tables.given_up() == given_up_before) {
    for (std::size_t i = 0; i < plan.fields.size(); ++i) {
      Merged& m = values[i];
      const FieldPlan& field = plan.fields[i];
      if (field.raw) {
        m.bytes = tables.read_raw(field.sources.front());
        continue;
      }
      tables.read_into(field.sources.front(), m.first);
      m.from_other_copy = false;
      if (field.sources.size() == 1 || !m.first.is_empty()) continue;
      for (std::size_t c = 1; c < field.sources.size() && !m.from_other_copy; ++c) {
        tables.read_into(field.sources[c], m.chosen);
        m.from_other_copy = !m.chosen.is_empty();
      }
    }
    (void)tables.select_slot(plan.rebuilt_slot);
    tables.append();
    for (std::size_t i = 0; i < plan.fields.size(); ++i) {
      const Merged& m = values[i];
      const int target = plan.fields[i].target;
      if (plan.fields[i].raw) {
        // Empty only when the read failed and was given up; the field then stays blank.
        if (!m.bytes.empty()) tables.write_raw(target, m.bytes);
        continue;
      }
      tables.write(target, m.first);
      if (m.from_other_copy) tables.write(target, m.chosen);
    }
    (void)tables.select_slot(plan.backup_slot);
    tables.skip();
  }
}

}  // namespace campofix::repair
