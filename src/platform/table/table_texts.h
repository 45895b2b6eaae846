// The texts the table engine reports, in one place; their sub-codes are in
// engine_error.h, and so are "Create error" and "Write error", which other rooms report too.
#pragma once

namespace campofix::platform::table_texts {

inline constexpr const char* kSubsystem = "DBF";
inline constexpr const char* kOpenError = "Open error";
inline constexpr const char* kCorruption = "Corruption detected";
inline constexpr const char* kIllegalAlias = "Illegal characters in alias";
inline constexpr const char* kAliasInUse = "Alias already in use";
inline constexpr const char* kNoAlias = "Alias does not exist";
inline constexpr const char* kDataType = "Data type error";
inline constexpr const char* kDataWidth = "Data width error";
inline constexpr const char* kArgumentError = "Argument error";
inline constexpr const char* kReadError = "Read error";

}  // namespace campofix::platform::table_texts
