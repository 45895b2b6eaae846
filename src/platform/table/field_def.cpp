/*
 * Tells whether a structure needs a memo file and turns the raw name bytes of a header into a
 * field name.
 */
#include "platform/table/field_def.h"

#include <algorithm>

namespace campofix::platform {

bool is_memo(const FIELD_DEF& field) { return field.type == "M"; }

bool has_memo_field(const STRU& structure) {
  return std::any_of(structure.begin(), structure.end(), is_memo);
}

std::string field_name_from_header(const char* bytes, std::size_t count) {
  constexpr std::size_t kMaxName = 10;
  std::size_t end = 0;
  while (end < count && end < kMaxName && bytes[end] != '\0') ++end;
  // The end is fixed before leading blanks are skipped, so they use up part of the ten: two blanks
  // and "ABCDEFGHI" give "ABCDEFGH".
  std::size_t begin = 0;
  while (begin < end && (bytes[begin] == ' ' || bytes[begin] == '\t' || bytes[begin] == '\r' ||
                         bytes[begin] == '\n')) {
    ++begin;
  }
  while (end > begin && bytes[end - 1] == ' ') --end;
  std::string name(bytes + begin, end - begin);
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

}  // namespace campofix::platform
