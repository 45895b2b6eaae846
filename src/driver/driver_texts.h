// The texts and colours the driver shows and writes: the start-up form's and the company
// loop's, code page 850 bytes.
#pragma once

#include <string_view>

namespace campofix::driver::driver_texts {

inline constexpr std::string_view kScreenColour = "W/B";  // the form's
inline constexpr std::string_view kRunColour = "W/B";     // the screen during the run
inline constexpr std::string_view kViewerColour = "b/w";  // the run log in the viewer
inline constexpr std::string_view kTitle = "Fix de campos duplicados no DBF";
inline constexpr std::string_view kFirstPrompt = "Empresa Inicial:";
inline constexpr std::string_view kLastPrompt = "Empresa Final..:";
inline constexpr std::string_view kConfirmPrompt = "Confirma:";

inline constexpr std::string_view kFirma = "Firma:";
inline constexpr std::string_view kCompanyPrefix = "firma";
inline constexpr std::string_view kConverting = "Convertendo diretorio ";
// The lines main() writes on stderr: a second instance over a working directory whose run
// lock is held ends with the first before anything is shown, as does one in a working
// directory it cannot lock; an unexpected failure ends the run with its description after
// it.
inline constexpr std::string_view kAnotherRun =
    "campofix: outra execu\x87\xC6o do campofix j\xA0 trabalha neste diret\xA2rio";
inline constexpr std::string_view kCannotLock =
    "campofix: este diret\xA2rio n\xC6o pode ser travado contra outra execu\x87\xC6o do campofix";
inline constexpr std::string_view kInternalFailure = "campofix: falha interna: ";  // + what()
// After the line of a start without a terminal, or on one whose type cannot carry the
// screens: the commands that need none.
inline constexpr std::string_view kWithoutTerminal =
    "Sem um terminal utiliz\xA0vel, examine com 'campofix --check' e repare com\n"
    "'campofix --repair --first N --last M --yes'; veja 'campofix --help'.";
// The line on stdout after the form's run, once the terminal is restored, when it refused
// tables for a damaged header: kRefusedStart + how many + kRefusedHeaderOne or
// kRefusedHeaderMany + kRefusedSee.
inline constexpr std::string_view kRefusedStart = "campofix: ";
inline constexpr std::string_view kRefusedHeaderOne =
    " tabela recusada por cabe\x87"
    "alho danificado";
inline constexpr std::string_view kRefusedHeaderMany =
    " tabelas recusadas por cabe\x87"
    "alho danificado";
inline constexpr std::string_view kRefusedSee = "; ver campofix --check";

inline constexpr std::string_view kRule =
    "--------------------------------------------------------------------------------";

}  // namespace campofix::driver::driver_texts
