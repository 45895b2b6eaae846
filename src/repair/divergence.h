// A value the rebuilt table does not hold exactly, as the record loop finds it: handed to a
// DivergenceSink at once and never kept, so nothing grows with the table. Texts are the
// values as the engine reads them (code page 850 bytes), valid during the call only.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace campofix::repair {

enum class DivergenceReason {
  conflict,  // another copy of the name held a different value that is not empty
  cut,       // a text longer than the kept field
  rounded,   // a number with more decimals than the kept field
  width,     // a number too wide for the kept field
  type,      // a value of another type than the kept field's
  // Bytes cut from the end of a table whose count and tail were mended: a partial last
  // record, or what followed the end-of-file byte. No field: `record` is the record they
  // would have begun, `dropped` the bytes as they were.
  incomplete,
  // A memo reference that names no memo the memo file holds (past its end, no block number,
  // or the memo file missing), set blank by a mend: `dropped` the reference as it was, `kept`
  // empty.
  absent_memo,
};

struct Divergence {
  std::string_view table;    // the table's file name
  std::uint64_t record = 0;  // 1-based, physical order
  std::string_view field;
  std::string_view kept;
  std::string_view dropped;
  int position = 0;  // of the copy the dropped value came from, in the original
  DivergenceReason reason = DivergenceReason::conflict;
};

class DivergenceSink {
 public:
  virtual ~DivergenceSink() = default;
  // The rows of one table come between begin_table() and the next begin_table(); after
  // abandon_table() (the table was not replaced after all) they are taken back.
  virtual void begin_table() = 0;
  virtual void add(const Divergence& divergence) = 0;
  virtual void abandon_table() = 0;
  // The table is complete and about to replace its original: its rows must be where a
  // run cut short after the replacement still finds them (they may yet be taken back).
  virtual void keep_table() {}
  // The rows that come now are made beside other work they count on (a rebuild beside its
  // backup copies) and may be taken back when it fails: before the first alert about them,
  // `until` is asked, once. False takes the table's rows back at once, without the alert, and
  // every later one of that table too, as if they had never come. An empty `until` ends it.
  virtual void hold_alerts(std::function<bool()> until) { (void)until; }
};

}  // namespace campofix::repair
