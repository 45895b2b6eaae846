// The record copy through the engine: each record of the source read, merged and appended
// to the rebuilt table in the engine's slots, on the engine's thread, with every alert where
// it comes. It copies whole tables, and the records a loop on workers gives back to it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/progress.h"
#include "platform/table/table_engine.h"
#include "repair/control_totals.h"
#include "repair/copy_plan.h"
#include "repair/divergence.h"
#include "repair/engine_record.h"
#include "repair/record_merge.h"

namespace campofix::repair {

class EngineCopy {
 public:
  EngineCopy(platform::TableEngine& tables, CopySlots slots, const CopyPlan& plan,
             std::string_view table, DivergenceSink* divergences,
             const platform::MemoFit* blank_unnamed = nullptr, platform::Meter* meter = nullptr);

  // Every record of the source from the first, until its end or a failure given up.
  void copy_all();
  // Records `first` (0-based) to `end` of the source, as far as a failure given up lets it;
  // the source stands after the last one copied.
  void copy_records(std::uint64_t first, std::uint64_t end);
  // `done` records copied, told to the meter each time they pass another kRecordsMetered.
  void copied(std::uint64_t done) {
    if (meter_ == nullptr || done < next_metered_) return;
    meter_->at(done, records_);
    next_metered_ = (done / platform::kRecordsMetered + 1) * platform::kRecordsMetered;
  }

  // The value errors still to show, per field of the plan.
  const std::vector<platform::ValueAlerts>& alerts() const { return alerts_; }
  // The control totals of what was copied, the source's and the rebuilt ones'.
  TotalsCounter& before() { return before_; }
  TotalsCounter& after() { return after_; }
  // How many failures the engine's handler had given up when the copy began.
  int given_up_before() const { return given_up_before_; }
  bool failed() const { return tables_.given_up() != given_up_before_; }

 private:
  // The source's current record, appended to the rebuilt table; the source stays current.
  void copy_current(std::uint64_t number);

  platform::TableEngine& tables_;
  CopySlots slots_;
  const CopyPlan& plan_;
  DivergenceSink* divergences_;
  EngineRecord record_;
  RecordMerge<EngineRecord> merge_;
  std::vector<platform::ValueAlerts> alerts_;
  TotalsCounter before_;
  TotalsCounter after_;
  int given_up_before_ = 0;
  platform::Meter* meter_;
  std::uint64_t records_;  // of the source
  std::uint64_t next_metered_ = 0;
};

}  // namespace campofix::repair
