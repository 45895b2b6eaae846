// The plan is made once per table: fields kept as stored that follow each other in both
// tables become one run of bytes, and each copy of a duplicated name knows the earlier
// copies of its very definition. Per record: the copies of each duplicated name are read
// as bytes and each decoded only when the choice, a write or a row asks for its value (a
// copy whose bytes equal an earlier one of its definition takes that one's value, not
// decoded again; a memo's text is read only when it can change the choice or make a row),
// a record appended, the runs copied as bytes and the merged fields written, and the rows
// of what it does not hold exactly written, the kept value read back only for a row or a
// check that needs it. Values are read into Values kept across records.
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
    field.alike.resize(field.sources.size());
    for (std::size_t k = 0; k < field.sources.size(); ++k) {
      for (std::size_t j = 0; j < k && field.sources[k] > 0; ++j) {
        if (field.sources[j] <= 0) continue;
        const auto& a = source[static_cast<std::size_t>(field.sources[j] - 1)];
        const auto& b = source[static_cast<std::size_t>(field.sources[k] - 1)];
        const bool memos = field.types[j] == 'M' && field.types[k] == 'M';
        const bool same_definition =
            a.type == b.type && a.length == b.length && a.decimals == b.decimals;
        if (memos || same_definition) field.alike[k].push_back(j);
      }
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

std::vector<Run> plan_runs(const std::vector<FieldPlan>& plan) {
  std::vector<Run> runs;
  for (const FieldPlan& field : plan) {
    if (field.how != How::raw) continue;
    const int from = field.sources.front();
    if (!runs.empty() && runs.back().target + runs.back().count == field.target &&
        runs.back().source + runs.back().count == from) {
      ++runs.back().count;
    } else {
      runs.push_back({field.target, from, 1});
    }
  }
  return runs;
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
  std::vector<Value> values;             // of the copies that are their own `same`, once decoded
  std::vector<char> decoded;             // whether values[k] holds copy k's value
  std::vector<std::string_view> stored;  // their bytes, valid until the source moves
  std::vector<std::size_t> same;         // the copy whose value stands for this one's
  std::size_t chosen = 0;
};

class RecordCopy {
 public:
  RecordCopy(platform::TableEngine& tables, CopySlots slots, std::vector<FieldPlan> plan,
             std::string_view table, DivergenceSink* divergences, const platform::STRU& source,
             const platform::STRU& rebuilt, const platform::MemoFit* blank_unnamed)
      : tables_(tables),
        slots_(slots),
        plan_(std::move(plan)),
        runs_(plan_runs(plan_)),
        copies_(plan_.size()),
        alerts_(plan_.size()),
        references_(plan_.size()),
        table_(table),
        divergences_(divergences),
        blank_unnamed_(blank_unnamed),
        before_(source),
        after_(rebuilt) {
    for (std::size_t i = 0; i < plan_.size(); ++i) {
      copies_[i].values.resize(plan_[i].sources.size());
      copies_[i].decoded.resize(plan_[i].sources.size());
      copies_[i].stored.resize(plan_[i].sources.size());
      copies_[i].same.resize(plan_[i].sources.size());
    }
    after_.pair_with(before_);
  }

  void run(platform::Meter* meter) {
    (void)tables_.select_slot(slots_.source);
    const int given_up_before = tables_.given_up();
    const std::uint64_t records = tables_.record_count();
    tables_.go_top();
    while (!tables_.eof() && tables_.given_up() == given_up_before) {
      if (meter != nullptr && record_ % platform::kRecordsMetered == 0) meter->at(record_, records);
      ++record_;
      read_source();
      before_.add_current(tables_);
      (void)tables_.select_slot(slots_.rebuilt);
      tables_.append();
      if (deleted_) tables_.set_deleted(true);
      for (const Run& run : runs_) {
        tables_.copy_fields(run.target, slots_.source, run.source, run.count);
      }
      for (std::size_t i = 0; i < plan_.size(); ++i) write_field(i);
      after_.add_current(tables_, &before_);
      (void)tables_.select_slot(slots_.source);
      tables_.skip();
    }
  }

  RebuildTotals totals() { return {before_.totals(), after_.totals()}; }

 private:
  void read_source() {
    deleted_ = tables_.deleted();
    for (std::size_t i = 0; i < plan_.size(); ++i) {
      const FieldPlan& field = plan_[i];
      if (field.how == How::memo_reference && blank_unnamed_ != nullptr) {
        references_[i] = tables_.read_raw(field.sources.front());
      }
      if (field.how != How::merged) continue;
      Copies& c = copies_[i];
      for (std::size_t k = 0; k < field.sources.size(); ++k) {
        c.stored[k] = tables_.read_raw(field.sources[k]);
        c.same[k] = same_as(field, c, k);
        c.decoded[k] = false;
      }
      c.chosen = 0;
      for (std::size_t k = 0; k < field.sources.size(); ++k) {
        if (c.same[k] != k) continue;  // as the earlier copy it stands for: empty
        if ((k == 0 && choice_needs_no_text(field, c)) || !value(i, k).is_empty()) {
          c.chosen = k;
          break;
        }
      }
    }
  }

  // The first copy, a memo that refers to a memo, is the one kept whether that memo's text
  // is empty or not when every later copy refers to none or to the same: its text need not
  // be read for the choice (nor, then, for a conflict row).
  static bool choice_needs_no_text(const FieldPlan& field, const Copies& c) {
    if (field.types[0] != 'M' || c.stored[0].empty()) return false;
    for (std::size_t k = 1; k < field.sources.size(); ++k) {
      const bool no_memo = field.types[k] == 'M' && platform::memo_block(c.stored[k]) == 0;
      if (c.same[k] != 0 && !no_memo) return false;
    }
    return true;
  }

  // Copy k's value, decoded from the source record the first time it is asked for.
  const Value& value(std::size_t i, std::size_t k) {
    Copies& c = copies_[i];
    const std::size_t own = c.same[k];
    if (!c.decoded[own]) {
      const int current = tables_.current_slot();
      if (current != slots_.source) (void)tables_.select_slot(slots_.source);
      tables_.read_into(plan_[i].sources[own], c.values[own]);
      if (current != slots_.source) (void)tables_.select_slot(current);
      c.decoded[own] = true;
    }
    return c.values[own];
  }

  // An earlier copy alike with the very same bytes holds the same value (a memo reference,
  // the same memo), which need not be decoded again; k when there is none.
  static std::size_t same_as(const FieldPlan& field, const Copies& c, std::size_t k) {
    if (c.stored[k].empty()) return k;
    for (const std::size_t j : field.alike[k]) {
      if (c.stored[j] == c.stored[k]) return c.same[j];
    }
    return k;
  }

  void write_field(std::size_t i) {
    const FieldPlan& field = plan_[i];
    if (field.how == How::raw) return;  // copied with its run
    if (field.how == How::memo_reference) {
      // A reference that names no memo stays as the appended record has it: blank.
      if (!blanked(i, 0, references_[i])) {
        tables_.copy_memo_reference(field.target, slots_.source, field.sources.front());
      }
      return;
    }
    const Copies& c = copies_[i];
    put_copy(i, 0, alerts_[i]);
    if (c.chosen > 0) put_copy(i, c.chosen, alerts_[i]);
    if (field.type == 'M' && field.types[c.chosen] == 'M' &&
        blanked(i, c.chosen, c.stored[c.chosen])) {
      const std::size_t width = tables_.read_raw(field.target).size();
      tables_.write_raw(field.target, std::string(width, ' '));
    }
    if (divergences_ != nullptr) report(i);
  }

  // Whether copy k's reference `stored`, kept in field i, names no memo of the memo file a mend
  // blanks them against; if so it is told as a row and counted.
  bool blanked(std::size_t i, std::size_t k, std::string_view stored) {
    if (blank_unnamed_ == nullptr ||
        !platform::names_no_memo(platform::memo_reference(stored), *blank_unnamed_)) {
      return false;
    }
    const FieldPlan& field = plan_[i];
    after_.add_blanked(field.target);
    if (divergences_ != nullptr) {
      Divergence d;
      d.table = table_;
      d.record = record_;
      d.field = field.name;
      d.dropped = trimmed(stored);
      d.position = field.sources[k];
      d.reason = DivergenceReason::absent_memo;
      divergences_->add(d);
    }
    return true;
  }

  // A memo reference goes between two memo fields only; a copy of the kept field's own
  // definition goes as its stored bytes (a number with more decimals than its field says
  // stays as written); anything else as a value. A value error the operator answered with
  // Default on this field is answered so again without an alert.
  void put_copy(std::size_t i, std::size_t k, platform::ValueAlerts& alerts) {
    const FieldPlan& field = plan_[i];
    const Copies& c = copies_[i];
    if (field.type == 'M' && field.types[k] == 'M') {
      tables_.copy_memo_reference(field.target, slots_.source, field.sources[k]);
    } else if (field.exact[k]) {
      // Empty only when the read failed and was given up; the field then stays blank.
      if (!c.stored[k].empty()) tables_.write_raw(field.target, c.stored[k]);
    } else if (field.type != 'M' || value(i, k).kind() != Value::Kind::text) {
      // Quit ends the program in the alert: a write that returns an error was answered
      // with Default (or silenced by an earlier one).
      const platform::EncodeResult result = tables_.write(field.target, value(i, k), alerts);
      if (result == platform::EncodeResult::type_error) alerts.type = false;
      if (result == platform::EncodeResult::width_error) alerts.width = false;
    }
    // A text of another field into a memo field would need a new memo: the memo file stays
    // as it is, so the field keeps the first copy's reference (a type row says so).
  }

  void report(std::size_t i) {
    const FieldPlan& field = plan_[i];
    const Copies& c = copies_[i];
    bool kept_read = false;
    std::string_view kept_text;
    // The value the rebuilt record holds, read back once and only when a row or a check
    // needs it.
    auto kept = [&]() {
      if (!kept_read) {
        tables_.read_into(field.target, kept_);
        kept_text = shown(field.type, kept_, tables_.read_raw(field.target));
        kept_read = true;
      }
      return kept_text;
    };
    for (std::size_t k = 0; k < c.values.size(); ++k) {
      if (k == c.chosen || c.same[k] == c.same[c.chosen] || value(i, k).is_empty() ||
          same_value(value(i, k), value(i, c.chosen))) {
        continue;
      }
      emit(i, kept(), k, DivergenceReason::conflict);
    }
    if (field.exact[c.chosen]) return;  // its bytes as they were
    const Value& chosen = value(i, c.chosen);
    const std::string_view held = kept();
    DivergenceReason reason;
    if (!accepts(field.type, chosen) || (field.type == 'M' && field.types[c.chosen] != 'M')) {
      reason = DivergenceReason::type;
    } else if (field.type == 'N' && held.find('*') != std::string_view::npos) {
      reason = DivergenceReason::width;
    } else if (same_value(kept_, chosen)) {
      return;
    } else {
      reason = field.type == 'N' ? DivergenceReason::rounded : DivergenceReason::cut;
    }
    emit(i, held, c.chosen, reason);
  }

  void emit(std::size_t i, std::string_view kept, std::size_t k, DivergenceReason reason) {
    const FieldPlan& field = plan_[i];
    const Copies& c = copies_[i];
    Divergence d;
    d.table = table_;
    d.record = record_;
    d.field = field.name;
    d.kept = kept;
    d.dropped = shown(field.types[k], value(i, k), c.stored[k]);
    d.position = field.sources[k];
    d.reason = reason;
    divergences_->add(d);
  }

  platform::TableEngine& tables_;
  CopySlots slots_;
  std::vector<FieldPlan> plan_;
  std::vector<Run> runs_;
  std::vector<Copies> copies_;
  std::vector<platform::ValueAlerts> alerts_;  // per field: the value errors still to show
  // Per field kept as a memo reference, its stored bytes in the current source record (read
  // only where references that name no memo are blanked); valid until the source moves.
  std::vector<std::string_view> references_;
  std::string_view table_;
  DivergenceSink* divergences_;
  const platform::MemoFit* blank_unnamed_;
  std::uint64_t record_ = 0;
  bool deleted_ = false;
  Value kept_;
  TotalsCounter before_;
  TotalsCounter after_;
};

}  // namespace

void copy_records(platform::TableEngine& tables, CopySlots slots, const platform::STRU& VNOVASTRU,
                  const DUPL_MAP& XREGDUPL, std::string_view table, DivergenceSink* divergences,
                  RebuildTotals& totals, const platform::MemoFit* blank_unnamed,
                  platform::Meter* meter) {
  std::vector<FieldPlan> plan = plan_fields(tables, slots, VNOVASTRU, XREGDUPL);
  (void)tables.select_slot(slots.source);
  const platform::STRU source = tables.structure();
  (void)tables.select_slot(slots.rebuilt);
  const platform::STRU rebuilt = tables.structure();
  RecordCopy copy(tables, slots, std::move(plan), table, divergences, source, rebuilt,
                  blank_unnamed);
  copy.run(meter);
  totals = copy.totals();
}

}  // namespace campofix::repair
