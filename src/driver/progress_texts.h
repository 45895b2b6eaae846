// The words of the line that tells how far the work on a table has come (the run screen's,
// and standard error's when it is a terminal), code page 850 bytes: the table, ": ", each
// step under way + " " + how far it has come + kPercent, ", " between them
// ("firma1/CLIENTES.DBF: c\xA2pia 45%, reconstru\x87\xC6o 12%").
#pragma once

#include <string_view>

namespace campofix::driver::progress_texts {

inline constexpr std::string_view kExamination = "exame";
inline constexpr std::string_view kTotals = "totais";
inline constexpr std::string_view kCopy = "c\xA2pia";
inline constexpr std::string_view kVerification = "verifica\x87\xC6o";
inline constexpr std::string_view kRebuild = "reconstru\x87\xC6o";
inline constexpr std::string_view kReadBack = "releitura";
inline constexpr std::string_view kMend = "conserto";
inline constexpr std::string_view kComparison = "compara\x87\xC6o";
inline constexpr std::string_view kPercent = "%";

}  // namespace campofix::driver::progress_texts
