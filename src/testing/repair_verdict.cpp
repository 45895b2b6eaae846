#include "testing/repair_verdict.h"

#include "repair/repair_texts.h"

namespace campofix::test_support {

RepairDid what_the_repair_did(std::string_view log) {
  namespace texts = repair::texts;
  const auto has = [log](std::string_view text) { return log.find(text) != log.npos; };
  if (has(texts::kTableConverted)) return RepairDid::rebuilt;
  if (has(texts::kNotConvertedBecause)) return RepairDid::given_up;
  if (has(texts::kDamagedHeader)) return RepairDid::refused_damaged_header;
  if (has(texts::kBackupExists)) return RepairDid::refused_backup_exists;
  if (has(texts::kNotDirectory)) return RepairDid::refused_not_directory;
  if (has(texts::kSpelledTwice)) return RepairDid::refused_memo_spellings;
  if (has(texts::kNotPlainFile)) return RepairDid::refused_not_plain_file;
  if (has(texts::kCopyFailed) || has(texts::kEraseFailed)) return RepairDid::failed;
  return RepairDid::left_alone;
}

RepairDid what_the_check_foretells(repair::TableNeed need) {
  using repair::TableNeed;
  switch (need) {
    case TableNeed::nothing:
    case TableNeed::pass_over:
      return RepairDid::left_alone;
    case TableNeed::rebuild:
    case TableNeed::rebuild_keeping_backup:
      return RepairDid::rebuilt;
    case TableNeed::refuse_damaged_header:
      return RepairDid::refused_damaged_header;
    case TableNeed::refuse_backup_exists:
      return RepairDid::refused_backup_exists;
    case TableNeed::refuse_backup_link:
    case TableNeed::refuse_backup_not_directory:
      return RepairDid::refused_not_directory;
    case TableNeed::refuse_memo_spellings:
      return RepairDid::refused_memo_spellings;
    case TableNeed::refuse_name_taken:
    case TableNeed::refuse_copy_name_taken:
      return RepairDid::refused_not_plain_file;
  }
  return RepairDid::failed;
}

bool repair_agrees(repair::TableNeed need, RepairDid did, bool alerted) {
  if (did == RepairDid::given_up) return repair::rebuilds(need) && alerted;
  return did == what_the_check_foretells(need);
}

}  // namespace campofix::test_support
