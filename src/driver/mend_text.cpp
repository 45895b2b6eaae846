#include "driver/mend_text.h"

#include "driver/unattended_texts.h"
#include "repair/table_changes.h"

namespace campofix::driver {

std::string mend_changes(const repair::TableLook& look) {
  std::string parts;
  const auto add = [&parts](const std::string& part) {
    parts += (parts.empty() ? "" : ", ") + part;
  };
  for (const repair::ConversionChange change : repair::changes_of(look)) {
    switch (change) {
      case repair::ConversionChange::count:
        add(std::string(unattended_texts::kMendedCountFrom) + std::to_string(look.fit.count) +
            std::string(unattended_texts::kMendedCountTo) + std::to_string(look.fit.whole));
        break;
      case repair::ConversionChange::tail_cut:
        add(std::to_string(look.fit.left_over) +
            std::string(look.fit.left_over == 1 ? unattended_texts::kMendedCutOne
                                                : unattended_texts::kMendedCutMany));
        break;
      case repair::ConversionChange::end_byte:
        add(std::string(unattended_texts::kMendedEndByte));
        break;
      case repair::ConversionChange::structure:  // said as reconstruída
      case repair::ConversionChange::deletion_flags:
      case repair::ConversionChange::date:
        break;
    }
  }
  return parts;
}

}  // namespace campofix::driver
