// The records a kind of damage touches, by number: how many, and the first runs of them, so
// that a report can name them whatever the size of the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace campofix::platform {

// Consecutive records, by their numbers (1-based, the last included).
struct RecordRun {
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  bool operator==(const RecordRun&) const = default;
};

struct DamagedRecords {
  static constexpr std::size_t kRunsKept = 10;
  std::uint64_t count = 0;
  std::vector<RecordRun> runs;  // at most kRunsKept, in order
  // Records are added in increasing order, each once.
  void add(std::uint64_t record);
  void add(const DamagedRecords& later);  // records all after these
  // Every one of them is in the runs kept.
  bool all_kept() const;
  bool operator==(const DamagedRecords&) const = default;
};

}  // namespace campofix::platform
