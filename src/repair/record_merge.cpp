// One merge for both loops: the engine's (EngineRecord) and the workers' (ByteRecord), so
// that the bytes and rows of a record are the same whichever thread made them.
#include "repair/record_merge.h"

#include "repair/byte_record.h"
#include "repair/engine_record.h"

namespace campofix::repair {
namespace {

using platform::Value;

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

// An earlier copy alike with the very same bytes holds the same value (a memo reference,
// the same memo), which need not be decoded again; k when there is none.
inline std::size_t same_as(const FieldPlan& field, const std::vector<std::string_view>& stored,
                           const std::vector<std::size_t>& same, std::size_t k) {
  if (stored[k].empty()) return k;
  for (const std::size_t j : field.alike[k]) {
    if (stored[j] == stored[k]) return same[j];
  }
  return k;
}

// The first copy, a memo that refers to a memo, is the one kept whether that memo's text
// is empty or not when every later copy refers to none or to the same: its text need not
// be read for the choice (nor, then, for a conflict row).
bool choice_needs_no_text(const FieldPlan& field, const std::vector<std::string_view>& stored,
                          const std::vector<std::size_t>& same) {
  if (field.types[0] != 'M' || stored[0].empty()) return false;
  for (std::size_t k = 1; k < field.sources.size(); ++k) {
    const bool no_memo = field.types[k] == 'M' && platform::memo_block(stored[k]) == 0;
    if (same[k] != 0 && !no_memo) return false;
  }
  return true;
}

}  // namespace

template <class Record>
RecordMerge<Record>::RecordMerge(const CopyPlan& plan, std::string_view table,
                                 const platform::MemoFit* blank_unnamed)
    : plan_(plan), copies_(plan.fields.size()), table_(table), blank_unnamed_(blank_unnamed) {
  for (std::size_t i = 0; i < plan_.fields.size(); ++i) {
    const std::size_t copies = plan_.fields[i].sources.size();
    copies_[i].values.resize(copies);
    copies_[i].decoded.resize(copies);
    copies_[i].stored.resize(copies);
    copies_[i].same.resize(copies);
  }
}

template <class Record>
void RecordMerge<Record>::choose(Record& record) {
  for (const std::size_t i : plan_.written) {
    const FieldPlan& field = plan_.fields[i];
    if (field.how != How::merged) continue;
    Copies& c = copies_[i];
    for (std::size_t k = 0; k < field.sources.size(); ++k) {
      c.stored[k] = record.source_raw(field.sources[k]);
      c.same[k] = same_as(field, c.stored, c.same, k);
      c.decoded[k] = false;
    }
    c.chosen = 0;
    for (std::size_t k = 0; k < field.sources.size(); ++k) {
      if (c.same[k] != k) continue;  // as the earlier copy it stands for: empty
      if ((k == 0 && choice_needs_no_text(field, c.stored, c.same)) ||
          !value(record, i, k).is_empty()) {
        c.chosen = k;
        break;
      }
    }
  }
}

template <class Record>
void RecordMerge<Record>::decode(Record& record, std::size_t i, std::size_t own) {
  Copies& c = copies_[i];
  record.source_value(plan_.fields[i].sources[own], c.values[own]);
  c.decoded[own] = true;
}

template <class Record>
void RecordMerge<Record>::write_fields(Record& record, std::vector<platform::ValueAlerts>& alerts,
                                       bool rows, TotalsCounter& after) {
  for (const std::size_t i : plan_.written) {  // the rest were copied with their runs
    const FieldPlan& field = plan_.fields[i];
    if (field.how == How::memo_reference) {
      // A reference that names no memo stays as the appended record has it: blank.
      if (blank_unnamed_ == nullptr ||
          !blanked(record, i, 0, record.source_raw(field.sources.front()), rows, after)) {
        record.copy_memo_reference(field.target, field.sources.front());
      }
      continue;
    }
    const Copies& c = copies_[i];
    put_copy(record, i, 0, alerts[i]);
    if (c.chosen > 0) put_copy(record, i, c.chosen, alerts[i]);
    if (blank_unnamed_ != nullptr && field.type == 'M' && field.types[c.chosen] == 'M' &&
        blanked(record, i, c.chosen, c.stored[c.chosen], rows, after)) {
      const std::size_t width = record.kept_raw(field.target).size();
      record.write_raw(field.target, std::string(width, ' '));
    }
    if (rows) report(record, i);
  }
}

// A memo reference goes between two memo fields only; a copy of the kept field's own
// definition goes as its stored bytes (a number with more decimals than its field says
// stays as written); anything else as a value. A value error the operator answered with
// Default on this field is answered so again without an alert.
template <class Record>
void RecordMerge<Record>::put_copy(Record& record, std::size_t i, std::size_t k,
                                   platform::ValueAlerts& alerts) {
  const FieldPlan& field = plan_.fields[i];
  const Copies& c = copies_[i];
  if (field.type == 'M' && field.types[k] == 'M') {
    record.copy_memo_reference(field.target, field.sources[k]);
  } else if (field.exact[k]) {
    // Empty only when the read failed and was given up; the field then stays blank.
    if (!c.stored[k].empty()) record.write_raw(field.target, c.stored[k]);
  } else if (field.type != 'M' || value(record, i, k).kind() != Value::Kind::text) {
    // Quit ends the program in the alert: a write that returns an error was answered
    // with Default (or silenced by an earlier one).
    const platform::EncodeResult result = record.write(field.target, value(record, i, k), alerts);
    if (result == platform::EncodeResult::type_error) alerts.type = false;
    if (result == platform::EncodeResult::width_error) alerts.width = false;
  }
  // A text of another field into a memo field would need a new memo: the memo file stays
  // as it is, so the field keeps the first copy's reference (a type row says so).
}

template <class Record>
void RecordMerge<Record>::report(Record& record, std::size_t i) {
  const FieldPlan& field = plan_.fields[i];
  const Copies& c = copies_[i];
  bool kept_read = false;
  std::string_view kept_text;
  // The value the rebuilt record holds, read back once and only when a row or a check
  // needs it.
  auto kept = [&]() {
    if (!kept_read) {
      record.kept_value(field.target, kept_);
      kept_text = shown(field.type, kept_, record.kept_raw(field.target));
      kept_read = true;
    }
    return kept_text;
  };
  for (std::size_t k = 0; k < c.values.size(); ++k) {
    if (k == c.chosen || c.same[k] == c.same[c.chosen] || value(record, i, k).is_empty() ||
        same_value(value(record, i, k), value(record, i, c.chosen))) {
      continue;
    }
    emit(record, kept(), i, k, DivergenceReason::conflict);
  }
  if (field.exact[c.chosen]) return;  // its bytes as they were
  const Value& chosen = value(record, i, c.chosen);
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
  emit(record, held, i, c.chosen, reason);
}

template <class Record>
void RecordMerge<Record>::emit(Record& record, std::string_view kept, std::size_t i, std::size_t k,
                               DivergenceReason reason) {
  const FieldPlan& field = plan_.fields[i];
  const Copies& c = copies_[i];
  Divergence d;
  d.table = table_;
  d.record = record_;
  d.field = field.name;
  d.kept = kept;
  d.dropped = shown(field.types[k], value(record, i, k), c.stored[k]);
  d.position = field.sources[k];
  d.reason = reason;
  record.emit(d);
}

// Whether copy k's reference `stored`, kept in field i, names no memo of the memo file a mend
// blanks them against; if so it is counted, and told as a row when `rows`.
template <class Record>
bool RecordMerge<Record>::blanked(Record& record, std::size_t i, std::size_t k,
                                  std::string_view stored, bool rows, TotalsCounter& after) {
  if (!platform::names_no_memo(platform::memo_reference(stored), *blank_unnamed_)) return false;
  const FieldPlan& field = plan_.fields[i];
  after.add_blanked(field.target);
  if (!rows) return true;
  Divergence d;
  d.table = table_;
  d.record = record_;
  d.field = field.name;
  d.dropped = trimmed(stored);
  d.position = field.sources[k];
  d.reason = DivergenceReason::absent_memo;
  record.emit(d);
  return true;
}

template class RecordMerge<EngineRecord>;
template class RecordMerge<ByteRecord>;

}  // namespace campofix::repair
