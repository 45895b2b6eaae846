// The divergence rows of a rebuild made beside its backup copies (backup_beside.h), held
// until the copies are known whole and then handed on in the order they came, or dropped
// with the rebuild when a copy failed: the sink (divergencias.csv, and any alert its writes
// meet) is given what it is given when the rebuild follows the copies. At most kHeldBytes
// are held; a rebuild that makes more waits there for the copies.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "repair/divergence.h"

namespace campofix::repair {

class HeldRows final : public DivergenceSink {
 public:
  static constexpr std::size_t kHeldBytes = std::size_t{4} << 20;

  // `copies_whole` waits for the copies and tells whether they are whole.
  HeldRows(DivergenceSink& sink, std::function<bool()> copies_whole);

  void begin_table() override;
  void add(const Divergence& divergence) override;
  void abandon_table() override;
  void keep_table() override;

  // The copies are settled: what is held goes on to the sink (or is dropped), and so does
  // whatever comes after.
  void settle();

 private:
  enum class Event { begin, row, abandon };
  struct Held {
    Event event = Event::row;
    std::uint64_t record = 0;
    int position = 0;
    DivergenceReason reason = DivergenceReason::conflict;
    std::size_t table = 0, field = 0, kept = 0, dropped = 0;  // lengths of the texts in turn
  };
  enum class State { holding, passing, dropping };
  void hold(Event event, const Divergence* row = nullptr);

  DivergenceSink& sink_;
  std::function<bool()> copies_whole_;
  State state_ = State::holding;
  std::vector<Held> held_;
  std::string texts_;  // the held rows' texts, one after another
};

}  // namespace campofix::repair
