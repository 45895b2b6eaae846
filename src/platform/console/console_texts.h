// The texts the console and its field form show.
#pragma once

#include <string_view>

namespace campofix::platform::console_texts {

inline constexpr std::string_view kCancelledAt = "Cancelled at: ";  // + the innermost procedure
inline constexpr std::string_view kInserting = "Ins";               // while the form inserts

// The lines on stderr when the terminal cannot carry the program's screens; the program
// ends before it shows anything. Written out as UTF-8.
inline constexpr std::string_view kNotATerminal =
    "campofix: a entrada e a sa\xA1"
    "da padr\xC6o devem ser um terminal";
inline constexpr std::string_view kTerminalSettingsUnread =
    "campofix: n\xC6o foi poss\xA1vel ler os ajustes do terminal";
inline constexpr std::string_view kUnknownTerminalType =
    "campofix: tipo de terminal desconhecido ";                               // + "TERM"
inline constexpr std::string_view kNoCursorBefore = "campofix: o terminal ";  // + "TERM"
inline constexpr std::string_view kNoCursorAfter = " n\xC6o posiciona o cursor";
// After the last line on a Windows console that is the program's alone (started by a
// double-click): its window closes when the program ends.
inline constexpr std::string_view kPressAKey = "Pressione qualquer tecla para fechar esta janela.";
// The Windows console would not give the program a screen buffer of its own.
inline constexpr std::string_view kOwnScreenNotMade =
    "campofix: n\xC6o foi poss\xA1vel criar a tela do programa no console";

}  // namespace campofix::platform::console_texts
