// One field of a table structure and a structure: {name, type, length, decimals}.
// Names are as the engine reports them: upper case, at most 10 characters. Positions are
// 1-based everywhere.
#pragma once

#include <string>
#include <vector>

namespace campofix::platform {

struct FIELD_DEF {
  std::string name;
  std::string type;  // one letter: C N D L M (F read as N)
  int length = 0;
  int decimals = 0;
  bool operator==(const FIELD_DEF&) const = default;
};

using STRU = std::vector<FIELD_DEF>;

bool is_memo(const FIELD_DEF& field);  // type "M": its value lives in the memo file
// A table with a memo field has a memo file beside it.
bool has_memo_field(const STRU& structure);

// The name rule for header name bytes (11 bytes or fewer): up to the first zero byte, at
// most 10 characters, leading blanks, tabs, CR and LF skipped, trailing blanks dropped,
// a-z upper-cased.
std::string field_name_from_header(const char* bytes, std::size_t count);

}  // namespace campofix::platform
