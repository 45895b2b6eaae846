// The merge of one record of a rebuild, the same whichever loop runs it: the copies of
// each duplicated name read as bytes and each decoded only when the choice, a write or a row
// asks for its value (a copy whose bytes equal an earlier one of its definition takes that
// one's value, not decoded again; a memo's text is read only when it can change the choice
// or make a row); the kept copy is the first whose value is not empty, else the first; the
// merged fields and memo references written, and the rows of what the rebuilt record does
// not hold exactly, the kept value read back only for a row or a check that needs it.
// `Record` is where the two records are: the engine's current ones (EngineRecord,
// engine_record.h) or bytes in a block on a worker thread (ByteRecord, byte_record.h).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/table/memo_fit.h"
#include "platform/table/table_engine.h"
#include "platform/table/value.h"
#include "repair/control_totals.h"
#include "repair/copy_plan.h"
#include "repair/divergence.h"

namespace campofix::repair {

template <class Record>
class RecordMerge {
 public:
  // With `blank_unnamed` (the source's memo file, a mend's), a memo reference kept that names
  // no memo it holds is left blank, with a row (record_copy.h).
  RecordMerge(const CopyPlan& plan, std::string_view table,
              const platform::MemoFit* blank_unnamed = nullptr);

  // The record the next rows name (1-based, physical order).
  void set_record(std::uint64_t number) { record_ = number; }
  // The copies of each duplicated name in the source record, and the one kept of each.
  void choose(Record& record);
  // Every field of the rebuilt record but the runs of bytes (the caller copies those), in the
  // plan's order, each merged one followed by its rows when `rows`. `alerts` holds, per field,
  // the value errors still to show; one that came back as answered with Default is silenced
  // there for the rest of the table. A reference left blank is counted in `after`, the
  // rebuilt records' totals.
  void write_fields(Record& record, std::vector<platform::ValueAlerts>& alerts, bool rows,
                    TotalsCounter& after);

 private:
  // What a duplicated name's copies held in the current source record.
  struct Copies {
    std::vector<platform::Value> values;   // of the copies that are their own `same`, decoded
    std::vector<char> decoded;             // whether values[k] holds copy k's value
    std::vector<std::string_view> stored;  // their bytes, valid until the source moves
    std::vector<std::size_t> same;         // the copy whose value stands for this one's
    std::size_t chosen = 0;
  };

  // Copy k's value, decoded from the source record the first time it is asked for: asked
  // for on every record, so kept where the compiler can put it in place.
  const platform::Value& value(Record& record, std::size_t i, std::size_t k) {
    Copies& c = copies_[i];
    const std::size_t own = c.same[k];
    if (!c.decoded[own]) decode(record, i, own);
    return c.values[own];
  }
  void decode(Record& record, std::size_t i, std::size_t own);
  void put_copy(Record& record, std::size_t i, std::size_t k, platform::ValueAlerts& alerts);
  void report(Record& record, std::size_t i);
  void emit(Record& record, std::string_view kept, std::size_t i, std::size_t k,
            DivergenceReason reason);
  bool blanked(Record& record, std::size_t i, std::size_t k, std::string_view stored, bool rows,
               TotalsCounter& after);

  const CopyPlan& plan_;
  std::vector<Copies> copies_;
  std::string_view table_;
  const platform::MemoFit* blank_unnamed_;
  std::uint64_t record_ = 0;
  platform::Value kept_;
};

}  // namespace campofix::repair
