// What the mend of a table changes, as the reports of --repair (what it changed) and --check
// (what --repair would change) say it: of its header, "contagem de 301 para 300, 3 bytes
// cortados, byte de fim de arquivo gravado"; of its memo file, "2 refer\x88ncias apagadas,
// pr\xA2ximo bloco livre de 3 para 9" (code page 850).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "repair/table_look.h"

namespace campofix::driver {

// The header's changes of the look's mend, ", " between; empty when it mends none.
std::string mend_changes(const repair::TableLook& look);

// The memo file's changes of the look's mend, ", " between; empty when it mends none. The
// references set blank are counted when `blanked` is known (the repair's), else only named.
std::string memo_changes(const repair::TableLook& look, std::optional<std::uint64_t> blanked);

}  // namespace campofix::driver
