// The control totals as a line's text (code page 850), for the reports of --check, --repair
// and --restore: "totais de controle: registros 300, apagados 15; CODIGO 45150; OBS 18 memos,
// 22 memos". Without `after` (the check) each name gets the totals of its copies. With it (a
// table rebuilt or restored) the counts and each name are after's, but for a name duplicated
// on either side, or whose total moved, which gets "antes " + before's copies + ", depois " +
// after's: a repair's "SALDO antes 10.00, 12.50, depois 10.00", a restore's "SALDO antes
// 10.00, depois 10.00, 12.50". A count that moved is told the same way.
#pragma once

#include <string>

#include "repair/control_totals.h"

namespace campofix::driver {

std::string totals_text(const repair::ControlTotals& before, const repair::ControlTotals* after);

}  // namespace campofix::driver
