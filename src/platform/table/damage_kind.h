// Every kind of damage a table's file can show against its header, in one list: in the
// order the reports give them, each with its word (the JSON report's, which the report's
// schema lists too; a test holds the two lists together). A new kind is one line here:
// every switch over DamageKind (SizeFit::shows, and where each report words a kind) then
// fails to build until it names it.
#pragma once

#include <string_view>

// KIND(name, word, where): where the damage lies, in the header's figures or in records.
#define CAMPOFIX_DAMAGE_KINDS(KIND)                                                                \
  KIND(count_above, "count_above_records", header)       /* the count above the records present */ \
  KIND(count_below, "count_below_records", header)       /* below them, 0 with records present */  \
  KIND(partial_record, "partial_record", header)         /* bytes after them not a whole record */ \
  KIND(bytes_after_end, "bytes_after_end", header)       /* bytes after the end byte */            \
  KIND(header_length, "header_length", header)           /* not where the descriptors end */       \
  KIND(record_length, "record_length", header)           /* not 1 + the widths of the fields */    \
  KIND(memo_past_end, "memo_reference_past_end", header) /* past the memo file's end */            \
  KIND(version_byte, "version_byte", header)             /* its memo bit against the M fields */   \
  KIND(bad_flag_records, "bad_flag_records", records)    /* a flag neither blank nor "*" */        \
  KIND(zero_records, "zero_records", records)            /* all zeros: a hole a crash left */

namespace campofix::platform {

enum class DamageKind {
#define CAMPOFIX_DAMAGE_KIND(name, word, where) name,
  CAMPOFIX_DAMAGE_KINDS(CAMPOFIX_DAMAGE_KIND)
#undef CAMPOFIX_DAMAGE_KIND
};

// Every kind, in the list's order.
inline constexpr DamageKind kDamageKinds[] = {
#define CAMPOFIX_DAMAGE_KIND(name, word, where) DamageKind::name,
    CAMPOFIX_DAMAGE_KINDS(CAMPOFIX_DAMAGE_KIND)
#undef CAMPOFIX_DAMAGE_KIND
};

constexpr std::string_view kind_word(DamageKind kind) {
  switch (kind) {
#define CAMPOFIX_DAMAGE_KIND(name, word, where) \
  case DamageKind::name:                        \
    return word;
    CAMPOFIX_DAMAGE_KINDS(CAMPOFIX_DAMAGE_KIND)
#undef CAMPOFIX_DAMAGE_KIND
  }
  return {};
}

// Where a kind lies: in the header's figures, or in records, each of which the engine reads
// where the header puts it (the count and the lengths are not in question).
enum class DamagePart { header, records };

constexpr DamagePart part_of(DamageKind kind) {
  switch (kind) {
#define CAMPOFIX_DAMAGE_KIND(name, word, where) \
  case DamageKind::name:                        \
    return DamagePart::where;
    CAMPOFIX_DAMAGE_KINDS(CAMPOFIX_DAMAGE_KIND)
#undef CAMPOFIX_DAMAGE_KIND
  }
  return DamagePart::header;
}

}  // namespace campofix::platform
