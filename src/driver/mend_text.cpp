/*
 * Puts into words what a mend changes in one table, as a single line of phrases. Both functions
 * walk the list that repair::changes_of gives for the same look, so the phrases come in that
 * list's order. One words the changes of the header, the other those of the memo file, and a kind
 * that a function does not word falls through to a bare break and adds nothing.
 */
#include "driver/mend_text.h"

#include "driver/unattended_texts.h"
#include "repair/memo_mend.h"
#include "repair/table_changes.h"

namespace campofix::driver {
namespace {

// The separator goes in before every part but the first: "a", then "a, b". It depends on `parts`
// being empty only before the first call.
void add(std::string& parts, const std::string& part) {
  parts += (parts.empty() ? "" : ", ") + part;
}

// The number is joined straight to the word, so `one` and `many` must bring their own leading
// space. Zero takes `many`.
std::string counted(std::uint64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + std::string(count == 1 ? one : many);
}

}  // namespace

std::string mend_changes(const repair::TableLook& look) {
  std::string parts;
  for (const repair::ConversionChange change : repair::changes_of(look)) {
    switch (change) {
      case repair::ConversionChange::count:
        add(parts,
            std::string(unattended_texts::kMendedCountFrom) + std::to_string(look.fit.count) +
                std::string(unattended_texts::kMendedCountTo) + std::to_string(look.fit.whole));
        break;
      case repair::ConversionChange::tail_cut:
        add(parts, counted(look.fit.left_over, unattended_texts::kMendedCutOne,
                           unattended_texts::kMendedCutMany));
        break;
      case repair::ConversionChange::end_byte:
        // Said only when the look's mends include the table itself; otherwise nothing is added,
        // not even a separator.
        if (look.mends.table()) add(parts, std::string(unattended_texts::kMendedEndByte));
        break;
      // The memo kinds are worded by memo_changes. Naming each kind instead of using a default
      // lets a compiler that checks switches point here when one is added.
      case repair::ConversionChange::memo_references:
      case repair::ConversionChange::memo_next_free:
      case repair::ConversionChange::memo_file:
      case repair::ConversionChange::structure:  // said as reconstruída
      case repair::ConversionChange::deletion_flags:
      case repair::ConversionChange::date:
        break;
    }
  }
  return parts;
}

std::string memo_changes(const repair::TableLook& look, std::optional<std::uint64_t> blanked) {
  std::string parts;
  for (const repair::ConversionChange change : repair::changes_of(look)) {
    switch (change) {
      case repair::ConversionChange::memo_references:
        // " refer\x88ncias apagadas" without its count where the count is not known yet.
        add(parts, blanked ? counted(*blanked, unattended_texts::kMendedReferenceOne,
                                     unattended_texts::kMendedReferenceMany)
                           : std::string(unattended_texts::kMendedReferenceMany.substr(1)));
        break;
      // The old value is the one held in the look; the new one is computed from the memo file's
      // size.
      case repair::ConversionChange::memo_next_free:
        add(parts, std::string(unattended_texts::kMendedNextFree) +
                       std::to_string(look.fit.memo.next_free) +
                       std::string(unattended_texts::kMendedCountTo) +
                       std::to_string(repair::mended_next_free(look.fit.memo.size)));
        break;
      case repair::ConversionChange::memo_file:
        add(parts, std::string(unattended_texts::kMendedMemoFile));
        break;
      case repair::ConversionChange::count:
      case repair::ConversionChange::tail_cut:
      case repair::ConversionChange::end_byte:
      case repair::ConversionChange::structure:
      case repair::ConversionChange::deletion_flags:
      case repair::ConversionChange::date:
        break;
    }
  }
  return parts;
}

}  // namespace campofix::driver
