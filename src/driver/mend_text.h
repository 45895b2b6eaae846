// What the mend of a table's count or tail changes, as the reports of --repair (what it
// changed) and --check (what --repair would change) say it: "contagem de 301 para 300, 3
// bytes cortados, byte de fim de arquivo gravado" (code page 850).
#pragma once

#include <string>

#include "repair/table_look.h"

namespace campofix::driver {

// The changes of look.mend_header, ", " between; empty when it mends nothing.
std::string mend_changes(const repair::TableLook& look);

}  // namespace campofix::driver
