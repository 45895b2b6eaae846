// What --repair mends in a table it takes up for its damage, decided from the table's fit
// alone (the kinds --repair mends, damage_kind.h), so that the look, the conversion, its
// reports and the restore that makes it again all read one answer.
#pragma once

#include "platform/table/size_fit.h"

namespace campofix::repair {

struct DamageMends {
  bool count_or_tail = false;  // the header's count set, the tail cut, the end byte put
  bool references = false;     // memo references that name no memo set blank, each with a row
  bool next_free = false;      // the memo file's next free block set at the file's end
  bool new_memo = false;       // a missing memo file made anew, empty
  // What the mend writes: the table (patched, or rebuilt with it), the memo file.
  bool table() const { return count_or_tail || references; }
  bool memo() const { return next_free || new_memo; }
  bool any() const { return table() || memo(); }
  bool operator==(const DamageMends&) const = default;
};

// Nothing unless --repair mends the table (SizeFit::repairable).
DamageMends mends_of(const platform::SizeFit& fit);

}  // namespace campofix::repair
