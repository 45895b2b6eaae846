// The texts and sub-codes the table engine reports, in one place. Sub-codes beyond those
// of engine_error.h are this engine's own.
#pragma once

#include "platform/errors/engine_error.h"

namespace campofix::platform::table_texts {

inline constexpr const char* kSubsystem = "DBF";
inline constexpr const char* kOpenError = "Open error";
inline constexpr const char* kCreateError = "Create error";
inline constexpr const char* kCorruption = "Corruption detected";
inline constexpr const char* kIllegalAlias = "Illegal characters in alias";
inline constexpr const char* kAliasInUse = "Alias already in use";
inline constexpr const char* kNoAlias = "Alias does not exist";
inline constexpr const char* kDataType = "Data type error";
inline constexpr const char* kDataWidth = "Data width error";
inline constexpr const char* kArgumentError = "Argument error";
inline constexpr const char* kReadError = "Read error";
inline constexpr const char* kWriteError = "Write error";

inline constexpr int kNoAliasCode = 1003;
inline constexpr int kReadErrorCode = platform::kReadError;
inline constexpr int kWriteErrorCode = platform::kWriteError;

}  // namespace campofix::platform::table_texts
