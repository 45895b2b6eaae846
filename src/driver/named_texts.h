// The lines of a table named by path that is refused before any look (code page 850): on
// stdout, the path as given + ": " + why + kRefused; in the run log of --repair, kNamedLogLead +
// the path + the why of the log + kNotConverted (repair_texts.h), in the style of its lines.
#pragma once

#include <string_view>

namespace campofix::driver::named_texts {

inline constexpr std::string_view kNotAName = "n\xC6o \x82 nome de arquivo";
inline constexpr std::string_view kNamedMissing = "n\xC6o existe";
inline constexpr std::string_view kNamedLink = "\x82 um link";
inline constexpr std::string_view kNamedNotFile = "n\xC6o \x82 um arquivo comum";
inline constexpr std::string_view kNamedNotTable = "n\xC6o \x82 uma tabela .DBF";
inline constexpr std::string_view kNamedBackupCopy = "\x82 uma c\xA2pia em ok";
inline constexpr std::string_view kRefused = ", recusada";

inline constexpr std::string_view kNamedLogLead = " Arquivo ";
inline constexpr std::string_view kLogNotAName = " n\xC6o \x82 nome de arquivo,";
inline constexpr std::string_view kLogMissing = " n\xC6o existe,";
inline constexpr std::string_view kLogLink = " \x82 um link,";
inline constexpr std::string_view kLogNotFile = " n\xC6o \x82 um arquivo comum,";
inline constexpr std::string_view kLogNotTable = " n\xC6o \x82 uma tabela .DBF,";
inline constexpr std::string_view kLogBackupCopy = " \x82 uma c\xA2pia em ok,";

}  // namespace campofix::driver::named_texts
