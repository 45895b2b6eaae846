/*
 * Records the sink calls as fixed-size entries, with their texts run together in one string, and
 * replays them once copies_whole_ has answered. The state leaves holding once, in settle(), for
 * passing or dropping; from then on calls go straight through or are ignored. A direct call,
 * keep_table() or an add() that fills the buffer brings settle() about.
 */
#include "repair/held_rows.h"

#include <string_view>
#include <utility>

namespace campofix::repair {

HeldRows::HeldRows(DivergenceSink& sink, std::function<bool()> copies_whole)
    : sink_(sink), copies_whole_(std::move(copies_whole)) {}

void HeldRows::begin_table() {
  if (state_ == State::passing) sink_.begin_table();
  if (state_ == State::holding) hold(Event::begin);
}

void HeldRows::add(const Divergence& divergence) {
  if (state_ == State::passing) sink_.add(divergence);
  if (state_ != State::holding) return;
  hold(Event::row, &divergence);
  // Checked after the row is stored, so the total can pass the limit by up to one row.
  if (texts_.size() + held_.size() * sizeof(Held) >= kHeldBytes) settle();
}

void HeldRows::abandon_table() {
  if (state_ == State::passing) sink_.abandon_table();
  if (state_ == State::holding) hold(Event::abandon);
}

void HeldRows::keep_table() {
  // Settled first, so that the sink hears of the keeping after the table's rows.
  settle();
  if (state_ == State::passing) sink_.keep_table();
}

void HeldRows::hold(Event event, const Divergence* row) {
  Held held;
  held.event = event;
  if (row != nullptr) {
    held.record = row->record;
    held.position = row->position;
    held.reason = row->reason;
    held.table = row->table.size();
    held.field = row->field.size();
    held.kept = row->kept.size();
    held.dropped = row->dropped.size();
    // The views may not outlive add(), so the texts are copied; settle() cuts them off in this
    // same order.
    for (const std::string_view text : {row->table, row->field, row->kept, row->dropped}) {
      texts_.append(text);
    }
  }
  held_.push_back(held);
}

void HeldRows::settle() {
  if (state_ != State::holding) return;
  state_ = copies_whole_() ? State::passing : State::dropping;
  if (state_ == State::passing) {
    // The replayed rows point into texts_, which must stay unchanged until the loop ends.
    std::string_view texts = texts_;
    const auto next = [&texts](std::size_t length) {
      const std::string_view text = texts.substr(0, length);
      texts.remove_prefix(length);
      return text;
    };
    for (const Held& held : held_) {
      if (held.event == Event::begin) sink_.begin_table();
      if (held.event == Event::abandon) sink_.abandon_table();
      if (held.event != Event::row) continue;
      Divergence row;
      row.table = next(held.table);
      row.field = next(held.field);
      row.kept = next(held.kept);
      row.dropped = next(held.dropped);
      row.record = held.record;
      row.position = held.position;
      row.reason = held.reason;
      sink_.add(row);
    }
  }
  held_ = {};
  texts_ = {};
}

}  // namespace campofix::repair
