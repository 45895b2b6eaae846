// The control totals as a line's text (code page 850), for the reports of --check and
// --repair: "totais de controle: registros 300, apagados 15; CODIGO 45150; OBS 18 memos,
// 22 memos". Without `after` (the check) each name gets the totals of its copies; with it
// (a table rebuilt) each kept field gets its total, a duplicated name's after its copies'.
#pragma once

#include <string>

#include "repair/control_totals.h"

namespace campofix::driver {

std::string totals_text(const repair::ControlTotals& before, const repair::ControlTotals* after);

}  // namespace campofix::driver
