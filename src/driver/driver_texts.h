// The texts the company loop shows and writes, code page 850 bytes.
#pragma once

#include <string_view>

namespace campofix::driver::texts {

inline constexpr std::string_view kFirma = "Firma:";
inline constexpr std::string_view kCompanyPrefix = "firma";
inline constexpr std::string_view kConverting = "Convertendo diretorio ";
inline constexpr std::string_view kRule =
    "--------------------------------------------------------------------------------";

}  // namespace campofix::driver::texts
