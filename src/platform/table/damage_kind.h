// Every kind of damage a table's file can show against its header, in one list: in the
// order the reports give them, each with its word (the JSON report's, which the report's
// schema lists too; a test holds the two lists together). A new kind is one line here:
// every switch over DamageKind (SizeFit::shows, and where each report words a kind) then
// fails to build until it names it.
#pragma once

#include <string_view>

// KIND(name, word)
#define CAMPOFIX_DAMAGE_KINDS(KIND)                                                         \
  KIND(count_above, "count_above_records")     /* the count above the records present */    \
  KIND(count_below, "count_below_records")     /* below them, 0 with records present */     \
  KIND(partial_record, "partial_record")       /* bytes after them not a whole record */    \
  KIND(bytes_after_end, "bytes_after_end")     /* bytes after the end byte */               \
  KIND(no_end_byte, "no_end_byte")             /* no end byte after the records */          \
  KIND(header_length, "header_length")         /* not where the descriptors end */          \
  KIND(record_length, "record_length")         /* not 1 + the widths of the fields */       \
  KIND(memo_past_end, "memo_reference_past_end") /* past the end of the memo file */        \
  KIND(version_byte, "version_byte")           /* its memo bit against the M fields */

namespace campofix::platform {

enum class DamageKind {
#define CAMPOFIX_DAMAGE_KIND(name, word) name,
  CAMPOFIX_DAMAGE_KINDS(CAMPOFIX_DAMAGE_KIND)
#undef CAMPOFIX_DAMAGE_KIND
};

// Every kind, in the list's order.
inline constexpr DamageKind kDamageKinds[] = {
#define CAMPOFIX_DAMAGE_KIND(name, word) DamageKind::name,
    CAMPOFIX_DAMAGE_KINDS(CAMPOFIX_DAMAGE_KIND)
#undef CAMPOFIX_DAMAGE_KIND
};

constexpr std::string_view kind_word(DamageKind kind) {
  switch (kind) {
#define CAMPOFIX_DAMAGE_KIND(name, word) \
  case DamageKind::name:                 \
    return word;
    CAMPOFIX_DAMAGE_KINDS(CAMPOFIX_DAMAGE_KIND)
#undef CAMPOFIX_DAMAGE_KIND
  }
  return {};
}

}  // namespace campofix::platform
