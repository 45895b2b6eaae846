/*
 * Merges blocks of source records into rebuilt records directly on their bytes, without the table
 * engine. A plan has to pass merges_as_bytes first, because the merger looks up field positions
 * without checking them. The constructor turns the plan's runs into byte spans once; merge() then
 * copies those spans for each record, has the merged fields chosen and written, and counts the
 * record. A record given back ends the block early.
 */
#include "repair/record_block.h"

#include <cstring>

namespace campofix::repair {
namespace {

// Where fields `first` to `first + count - 1` lie in a record: offset and length.
std::pair<std::size_t, std::size_t> span_of(const platform::TableLayout& layout, int first,
                                            int count) {
  // Positions count from 1 and the vector from 0: first 2 with count 3 covers indexes 1 to 3.
  // `count` must be at least 1.
  const platform::FieldLayout& a = layout.fields[static_cast<std::size_t>(first - 1)];
  const platform::FieldLayout& b = layout.fields[static_cast<std::size_t>(first + count - 2)];
  return {static_cast<std::size_t>(a.offset),
          static_cast<std::size_t>(b.offset + b.def.length - a.offset)};
}

bool in(const platform::TableLayout& layout, int position) {
  return position >= 1 && static_cast<std::size_t>(position) <= layout.fields.size();
}

}  // namespace

bool merges_as_bytes(const CopyPlan& plan) {
  if (!plan.source.record_in_place() || !plan.rebuilt.record_in_place() ||
      plan.source.record_length == 0 || plan.rebuilt.record_length == 0) {
    return false;
  }
  for (const FieldPlan& field : plan.fields) {
    if (!in(plan.rebuilt, field.target)) return false;
    for (const int from : field.sources) {
      if (!in(plan.source, from)) return false;
    }
  }
  // The position is checked before span_of uses it. Both sides must be equally long, since merge()
  // copies a run with the rebuilt side's length alone.
  for (const Run& run : plan.runs) {
    if (!in(plan.rebuilt, run.target + run.count - 1) ||
        !in(plan.source, run.source + run.count - 1) ||
        span_of(plan.rebuilt, run.target, run.count).second !=
            span_of(plan.source, run.source, run.count).second) {
      return false;
    }
  }
  return true;
}

// The plan and both counters are kept by reference and must outlive the merger. `record_` is built
// on the member `memos_`, which therefore has to stay declared before it.
BlockMerger::BlockMerger(const CopyPlan& plan, std::string_view table, platform::MemoReader memos,
                         const RowMaker* rows, const TotalsCounter& before,
                         const TotalsCounter& after)
    : plan_(plan),
      memos_(std::move(memos)),
      rows_(rows),
      record_(plan, memos_, rows),
      merge_(plan, table),
      before_(before),
      after_(after) {
  for (const Run& run : plan.runs) {
    const auto [to, length] = span_of(plan.rebuilt, run.target, run.count);
    runs_.push_back({to, span_of(plan.source, run.source, run.count).first, length});
  }
}

void BlockMerger::merge(RecordBlock& block) {
  const std::size_t in_length = plan_.source.record_length;
  const std::size_t out_length = plan_.rebuilt.record_length;
  block.rebuilt.resize(block.count * out_length);
  block.rows.clear();
  block.lengths.clear();
  // The leading 0 makes entry j the start of record j's rows: records with 2, 0 and 1 rows give 0,
  // 2, 2, 3.
  block.rows_before.assign(1, 0);
  block.bytes_before.assign(1, 0);
  block.before = before_;
  block.after = after_;
  block.merged = 0;
  for (std::size_t j = 0; j < block.count; ++j) {
    const std::string_view source(block.source.data() + j * in_length, in_length);
    char* rebuilt = block.rebuilt.data() + j * out_length;
    // As an append leaves it: blank, then marked deleted as the source is.
    std::memset(rebuilt, ' ', out_length);
    if (source[0] == '*') rebuilt[0] = '*';
    for (const Span& run : runs_)
      std::memcpy(rebuilt + run.to, source.data() + run.from, run.length);
    record_.start(source, rebuilt, &block.rows, &block.lengths);
    merge_.set_record(block.first + j + 1);
    merge_.choose(record_);
    merge_.write_fields(record_, block.alerts, rows_ != nullptr, *block.after);
    // Rows this record already added are cut back to the last finished record's end, and the
    // return comes before it is counted or added to `merged`.
    if (record_.given_back()) {
      block.rows.resize(block.bytes_before.back());
      block.lengths.resize(block.rows_before.back());
      return;
    }
    block.before->add_record(source);
    block.after->add_record({rebuilt, out_length}, &*block.before);
    block.rows_before.push_back(static_cast<std::uint32_t>(block.lengths.size()));
    block.bytes_before.push_back(block.rows.size());
    ++block.merged;
  }
}

}  // namespace campofix::repair
