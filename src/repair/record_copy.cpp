// Per record: the source's fields are read (every copy of a duplicated name), the source is
// left for the rebuilt table, a record appended and filled, and the rows of what it does
// not hold exactly written. Values are read into Values kept across records.
#include "repair/record_copy.h"

#include <vector>

namespace campofix::repair {
namespace {

using platform::Value;

enum class How { raw, memo_reference, merged };

struct FieldPlan {
  std::string name;
  int target = 0;            // position in the rebuilt table
  char type = 'C';           // the kept field's type
  std::vector<int> sources;  // positions in the source: the first field of the name, or every copy
  std::vector<char> types;   // the source fields' types
  std::vector<bool> exact;   // a copy of the kept field's very definition: bytes as stored
  How how = How::merged;
};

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
    p.target = tables.field_position(field.name);
    p.type = field.type.empty() ? 'C' : field.type[0];
    plan.push_back(std::move(p));
  }
  (void)tables.select_slot(slots.source);
  const platform::STRU source = tables.structure();
  for (FieldPlan& field : plan) {
    field.sources = {tables.field_position(field.name)};
    for (const DUPL_ENTRY& entry : XREGDUPL) {
      if (entry.name != field.name) continue;
      field.sources = entry.positions;
      break;
    }
    for (const int from : field.sources) {
      field.types.push_back(from > 0 ? type_of(source, from) : 'C');
      field.exact.push_back(field.target > 0 && from > 0 &&
                            rebuilt[static_cast<std::size_t>(field.target - 1)] ==
                                source[static_cast<std::size_t>(from - 1)]);
    }
    const int from = field.sources.front();
    const bool same_definition = field.target > 0 && from > 0 &&
                                 rebuilt[static_cast<std::size_t>(field.target - 1)] ==
                                     source[static_cast<std::size_t>(from - 1)];
    if (field.sources.size() == 1 && same_definition) {
      field.how = field.type == 'M' ? How::memo_reference : How::raw;
    }
  }
  return plan;
}

std::string_view trimmed_right(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string_view trimmed(std::string_view s) {
  s = trimmed_right(s);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

bool accepts(char type, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::text:
      return type == 'C' || type == 'M';
    case Value::Kind::number:
      return type == 'N';
    case Value::Kind::date:
      return type == 'D';
    case Value::Kind::logical:
      return type == 'L';
    case Value::Kind::nil:
      return false;
  }
  return false;
}

bool same_value(const Value& a, const Value& b) {
  if (a.kind() == Value::Kind::text && b.kind() == Value::Kind::text) {
    return trimmed_right(a.as_text()) == trimmed_right(b.as_text());
  }
  return a == b;
}

// A value as the rows show it: C without trailing blanks, N as written, D as its 8 digits,
// L as T or F, M as its text. `stored` is the field's bytes (unused for L and M).
std::string_view shown(char type, const Value& value, std::string_view stored) {
  switch (type) {
    case 'C':
      return trimmed_right(stored);
    case 'N':
    case 'D':
      return trimmed(stored);
    case 'L':
      return value.kind() == Value::Kind::logical && value.as_logical() ? "T" : "F";
    default:
      return value.kind() == Value::Kind::text ? std::string_view(value.as_text()) : "";
  }
}

// What a duplicated name's copies held in the current source record.
struct Copies {
  std::vector<Value> values;
  std::vector<std::string_view> stored;  // their bytes, valid until the source moves
  std::size_t chosen = 0;
};

class RecordCopy {
 public:
  RecordCopy(platform::TableEngine& tables, CopySlots slots, std::vector<FieldPlan> plan,
             std::string_view table, DivergenceSink* divergences)
      : tables_(tables),
        slots_(slots),
        plan_(std::move(plan)),
        copies_(plan_.size()),
        raw_(plan_.size()),
        alerts_(plan_.size()),
        table_(table),
        divergences_(divergences) {
    for (std::size_t i = 0; i < plan_.size(); ++i) {
      copies_[i].values.resize(plan_[i].sources.size());
      copies_[i].stored.resize(plan_[i].sources.size());
    }
  }

  void run() {
    (void)tables_.select_slot(slots_.source);
    const int given_up_before = tables_.given_up();
    tables_.go_top();
    while (!tables_.eof() && tables_.given_up() == given_up_before) {
      ++record_;
      read_source();
      (void)tables_.select_slot(slots_.rebuilt);
      tables_.append();
      if (deleted_) tables_.set_deleted(true);
      for (std::size_t i = 0; i < plan_.size(); ++i) write_field(i);
      (void)tables_.select_slot(slots_.source);
      tables_.skip();
    }
  }

 private:
  void read_source() {
    deleted_ = tables_.deleted();
    for (std::size_t i = 0; i < plan_.size(); ++i) {
      const FieldPlan& field = plan_[i];
      if (field.how == How::raw) {
        raw_[i] = tables_.read_raw(field.sources.front());
        continue;
      }
      if (field.how == How::memo_reference) continue;
      Copies& c = copies_[i];
      c.chosen = 0;
      bool found = false;
      for (std::size_t k = 0; k < field.sources.size(); ++k) {
        c.stored[k] = tables_.read_raw(field.sources[k]);
        const std::size_t same = same_memo(field, c, k);
        if (same < k) {
          c.values[k] = c.values[same];
        } else {
          tables_.read_into(field.sources[k], c.values[k]);
        }
        if (!found && !c.values[k].is_empty()) {
          c.chosen = k;
          found = true;
        }
      }
    }
  }

  // An earlier memo copy with the very same reference names the same memo, which need not
  // be read again; k when there is none.
  static std::size_t same_memo(const FieldPlan& field, const Copies& c, std::size_t k) {
    if (field.types[k] != 'M' || c.stored[k].empty()) return k;
    for (std::size_t j = 0; j < k; ++j) {
      if (field.types[j] == 'M' && c.stored[j] == c.stored[k]) return j;
    }
    return k;
  }

  void write_field(std::size_t i) {
    const FieldPlan& field = plan_[i];
    if (field.how == How::raw) {
      // Empty only when the read failed and was given up; the field then stays blank.
      if (!raw_[i].empty()) tables_.write_raw(field.target, raw_[i]);
      return;
    }
    if (field.how == How::memo_reference) {
      tables_.copy_memo_reference(field.target, slots_.source, field.sources.front());
      return;
    }
    const Copies& c = copies_[i];
    put_copy(field, c, 0, alerts_[i]);
    if (c.chosen > 0) put_copy(field, c, c.chosen, alerts_[i]);
    if (divergences_ != nullptr) report(field, c);
  }

  // A memo reference goes between two memo fields only; a copy of the kept field's own
  // definition goes as its stored bytes (a number with more decimals than its field says
  // stays as written); anything else as a value. A value error the operator answered with
  // Default on this field is answered so again without an alert.
  void put_copy(const FieldPlan& field, const Copies& c, std::size_t k,
                platform::ValueAlerts& alerts) {
    if (field.type == 'M' && field.types[k] == 'M') {
      tables_.copy_memo_reference(field.target, slots_.source, field.sources[k]);
    } else if (field.exact[k]) {
      // Empty only when the read failed and was given up; the field then stays blank.
      if (!c.stored[k].empty()) tables_.write_raw(field.target, c.stored[k]);
    } else if (field.type != 'M' || c.values[k].kind() != Value::Kind::text) {
      // Quit ends the program in the alert: a write that returns an error was answered
      // with Default (or silenced by an earlier one).
      const platform::EncodeResult result = tables_.write(field.target, c.values[k], alerts);
      if (result == platform::EncodeResult::type_error) alerts.type = false;
      if (result == platform::EncodeResult::width_error) alerts.width = false;
    }
    // A text of another field into a memo field would need a new memo: the memo file stays
    // as it is, so the field keeps the first copy's reference (a type row says so).
  }

  void report(const FieldPlan& field, const Copies& c) {
    tables_.read_into(field.target, kept_);
    const std::string_view kept = shown(field.type, kept_, tables_.read_raw(field.target));
    const Value& chosen = c.values[c.chosen];
    for (std::size_t k = 0; k < c.values.size(); ++k) {
      if (k == c.chosen || c.values[k].is_empty() || same_value(c.values[k], chosen)) continue;
      emit(field, kept, c, k, DivergenceReason::conflict);
    }
    if (field.exact[c.chosen]) return;  // its bytes as they were
    DivergenceReason reason;
    if (!accepts(field.type, chosen) || (field.type == 'M' && field.types[c.chosen] != 'M')) {
      reason = DivergenceReason::type;
    } else if (field.type == 'N' && kept.find('*') != std::string_view::npos) {
      reason = DivergenceReason::width;
    } else if (same_value(kept_, chosen)) {
      return;
    } else {
      reason = field.type == 'N' ? DivergenceReason::rounded : DivergenceReason::cut;
    }
    emit(field, kept, c, c.chosen, reason);
  }

  void emit(const FieldPlan& field, std::string_view kept, const Copies& c, std::size_t k,
            DivergenceReason reason) {
    Divergence d;
    d.table = table_;
    d.record = record_;
    d.field = field.name;
    d.kept = kept;
    d.dropped = shown(field.types[k], c.values[k], c.stored[k]);
    d.position = field.sources[k];
    d.reason = reason;
    divergences_->add(d);
  }

  platform::TableEngine& tables_;
  CopySlots slots_;
  std::vector<FieldPlan> plan_;
  std::vector<Copies> copies_;
  std::vector<std::string_view> raw_;          // valid until the source moves
  std::vector<platform::ValueAlerts> alerts_;  // per field: the value errors still to show
  std::string_view table_;
  DivergenceSink* divergences_;
  std::uint64_t record_ = 0;
  bool deleted_ = false;
  Value kept_;
};

}  // namespace

void copy_records(platform::TableEngine& tables, CopySlots slots, const platform::STRU& VNOVASTRU,
                  const DUPL_MAP& XREGDUPL, std::string_view table, DivergenceSink* divergences) {
  RecordCopy(tables, slots, plan_fields(tables, slots, VNOVASTRU, XREGDUPL), table, divergences)
      .run();
}

}  // namespace campofix::repair
