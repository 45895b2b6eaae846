/*
 * Counts the tables refused for a damaged header as the scan reports each one, and puts that count
 * into a single UTF-8 sentence for after the run.
 */
#include "driver/header_refusals.h"

#include "driver/driver_texts.h"
#include "platform/console/cp850.h"

namespace campofix::driver {

void HeaderRefusals::table(const repair::TableLook& look, bool /*converted*/,
                           const repair::RebuildTotals* /*totals*/) {
  if (look.need == repair::TableNeed::refuse_damaged_header) ++refused_;
}

std::string HeaderRefusals::summary() const {
  if (refused_ == 0) return {};
  // The code page 850 pieces are joined first and converted once; 1 takes kRefusedHeaderOne, 3
  // takes kRefusedHeaderMany.
  return platform::cp850_to_utf8(std::string(driver_texts::kRefusedStart) +
                                 std::to_string(refused_) +
                                 std::string(refused_ == 1 ? driver_texts::kRefusedHeaderOne
                                                           : driver_texts::kRefusedHeaderMany) +
                                 std::string(driver_texts::kRefusedSee));
}

}  // namespace campofix::driver
