// The records a merge reads and writes when they are bytes in a worker's block: a source
// record as stored and the rebuilt record being made, fields placed by the plan's layouts,
// memos read through the worker's own reader. What the engine would have to report (a
// value error whose alert is still to show, a memo that could not be read) is not reported
// here: the record is given back, to be merged again in its turn through the engine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/memo_file.h"
#include "repair/copy_plan.h"
#include "repair/divergence.h"

namespace campofix::repair {

class ByteRecord {
 public:
  ByteRecord(const CopyPlan& plan, platform::MemoReader& memos, const RowMaker* rows)
      : plan_(plan), memos_(memos), maker_(rows) {}

  // The records merged next; the rows go to `rows`, each one's length to `lengths`.
  void start(std::string_view source, char* rebuilt, std::string* rows,
             std::vector<std::uint32_t>* lengths) {
    source_ = source.data();
    rebuilt_ = rebuilt;
    rows_ = rows;
    lengths_ = lengths;
    given_back_ = false;
  }
  // Something in the record needs the engine: it must be merged again through it.
  bool given_back() const { return given_back_; }

  std::string_view source_raw(int position) const { return field(plan_.source, source_, position); }
  void source_value(int position, platform::Value& into);
  void copy_memo_reference(int target, int from);
  void write_raw(int target, std::string_view bytes);
  platform::EncodeResult write(int target, const platform::Value& value,
                               platform::ValueAlerts alerts);
  void kept_value(int target, platform::Value& into);
  std::string_view kept_raw(int target) const { return field(plan_.rebuilt, rebuilt_, target); }
  void emit(const Divergence& row);

 private:
  static std::string_view field(const platform::TableLayout& layout, const char* record,
                                int position) {
    const platform::FieldLayout& f = layout.fields[static_cast<std::size_t>(position - 1)];
    return {record + f.offset, static_cast<std::size_t>(f.def.length)};
  }
  void decode(const platform::TableLayout& layout, const char* record, int position,
              platform::Value& into);

  const CopyPlan& plan_;
  platform::MemoReader& memos_;
  const RowMaker* maker_;
  const char* source_ = nullptr;
  char* rebuilt_ = nullptr;
  std::string* rows_ = nullptr;
  std::vector<std::uint32_t>* lengths_ = nullptr;
  bool given_back_ = false;
};

}  // namespace campofix::repair
