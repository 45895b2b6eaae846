#include "repair/damage_mends.h"

namespace campofix::repair {

DamageMends mends_of(const platform::SizeFit& fit) {
  using K = platform::DamageKind;
  DamageMends mends;
  if (!fit.repairable()) return mends;
  mends.count_or_tail = fit.count_or_tail();
  // A missing memo file names no memo for any reference; when no record makes one, the table
  // stays as it is beside its new memo file.
  mends.references = fit.shows(K::memo_past_end) || fit.shows(K::memo_not_number) ||
                     (fit.shows(K::memo_missing) && fit.records(K::memo_missing).count > 0);
  mends.next_free = fit.shows(K::memo_next_free_in_use) || fit.shows(K::memo_next_free_past_end);
  mends.new_memo = fit.shows(K::memo_missing);
  return mends;
}

}  // namespace campofix::repair
