// Every kind of damage a table's file (and its memo file) can show against its header, in one
// list: in the order the reports give them, each with its word (the JSON report's, which the
// report's schema lists too; a test holds the two lists together), where it lies and what
// --repair does with it. A new kind is one line here: every switch over DamageKind
// (SizeFit::shows, and where each report words a kind) then fails to build until it names it.
#pragma once

#include <cstddef>
#include <string_view>

// KIND(name, word, where, repair): where the damage lies, in the header's figures, in the
// memo file or the records' references to it, or in records; and whether --repair mends it,
// keeps it as it is (damaged records, which are records all the same) or leaves the table as
// it is for it.
#define CAMPOFIX_DAMAGE_KINDS(KIND)                                                                \
  KIND(count_above, "count_above_records", header, mends) /* the count above the records */        \
  KIND(count_below, "count_below_records", header, mends) /* below them, 0 with records */         \
  KIND(partial_record, "partial_record", header, mends)   /* bytes after them not a record */      \
  KIND(bytes_after_end, "bytes_after_end", header, mends) /* bytes after the end byte */           \
  KIND(header_length, "header_length", header, leaves)    /* not where the descriptors end */      \
  KIND(record_length, "record_length", header, leaves)    /* not 1 + the widths of the fields */   \
  KIND(memo_missing, "memo_file_missing", memo, mends)    /* M fields, no memo file */             \
  KIND(memo_other_format, "memo_other_format", memo, leaves)        /* a dBASE IV or FoxPro one */ \
  KIND(memo_next_free_in_use, "memo_next_free_in_use", memo, mends) /* inside the used blocks */   \
  KIND(memo_next_free_past_end, "memo_next_free_past_end", memo, mends) /* past the file's end */  \
  KIND(memo_past_end, "memo_reference_past_end", memo, mends)     /* past the memo file's end */   \
  KIND(memo_not_number, "memo_reference_not_number", memo, mends) /* no block number */            \
  KIND(memo_shared_block, "memo_shared_block", memo, leaves)    /* a block two references name */  \
  KIND(memo_without_end, "memo_without_end_mark", memo, leaves) /* no 0x1A up to the end */        \
  KIND(version_byte, "version_byte", header, leaves) /* its memo bit against the M fields */       \
  KIND(bad_flag_records, "bad_flag_records", records, keeps) /* a flag neither blank nor "*" */    \
  KIND(zero_records, "zero_records", records, keeps)         /* all zeros: a hole a crash left */

namespace campofix::platform {

enum class DamageKind {
#define CAMPOFIX_DAMAGE_KIND(name, word, where, repair) name,
  CAMPOFIX_DAMAGE_KINDS(CAMPOFIX_DAMAGE_KIND)
#undef CAMPOFIX_DAMAGE_KIND
};

// Every kind, in the list's order.
inline constexpr DamageKind kDamageKinds[] = {
#define CAMPOFIX_DAMAGE_KIND(name, word, where, repair) DamageKind::name,
    CAMPOFIX_DAMAGE_KINDS(CAMPOFIX_DAMAGE_KIND)
#undef CAMPOFIX_DAMAGE_KIND
};
inline constexpr std::size_t kDamageKindCount = std::size(kDamageKinds);

constexpr std::size_t kind_index(DamageKind kind) { return static_cast<std::size_t>(kind); }

constexpr std::string_view kind_word(DamageKind kind) {
  switch (kind) {
#define CAMPOFIX_DAMAGE_KIND(name, word, where, repair) \
  case DamageKind::name:                                \
    return word;
    CAMPOFIX_DAMAGE_KINDS(CAMPOFIX_DAMAGE_KIND)
#undef CAMPOFIX_DAMAGE_KIND
  }
  return {};
}

// Where a kind lies: in the header's figures; in the memo file or the references the records
// make to it (the records touched are named); or in records, each of which the engine reads
// where the header puts it (the count and the lengths are not in question).
enum class DamagePart { header, memo, records };

constexpr DamagePart part_of(DamageKind kind) {
  switch (kind) {
#define CAMPOFIX_DAMAGE_KIND(name, word, where, repair) \
  case DamageKind::name:                                \
    return DamagePart::where;
    CAMPOFIX_DAMAGE_KINDS(CAMPOFIX_DAMAGE_KIND)
#undef CAMPOFIX_DAMAGE_KIND
  }
  return DamagePart::header;
}

// What --repair does with a kind: mends it (under the verified backup, each change named);
// keeps it as it is, the rest of the table mended all the same (damaged records, which stay
// records); or leaves the whole table as it is, since only a person can mend it.
enum class DamageRepair { mends, keeps, leaves };

constexpr DamageRepair repair_of(DamageKind kind) {
  switch (kind) {
#define CAMPOFIX_DAMAGE_KIND(name, word, where, repair) \
  case DamageKind::name:                                \
    return DamageRepair::repair;
    CAMPOFIX_DAMAGE_KINDS(CAMPOFIX_DAMAGE_KIND)
#undef CAMPOFIX_DAMAGE_KIND
  }
  return DamageRepair::leaves;
}

}  // namespace campofix::platform
