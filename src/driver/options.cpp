#include "driver/options.h"

#include <charconv>
#include <string_view>

#include "driver/options_texts.h"

namespace campofix::driver {
namespace {

Options failure(std::string_view why, std::string_view word) {
  Options options;
  options.command = Command::usage_error;
  options.error = std::string(why) + "'" + std::string(word) + "'";
  return options;
}

std::optional<int> company_number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
      text.front() == '+' || value < kFirstCompany || value > kLastCompany) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

Options parse_options(int argc, const char* const* argv) {
  Options options;
  bool check = false;
  bool repair = false;
  bool yes = false;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (options_ended || word.size() < 2 || word.front() != '-') {
      return failure(texts::kStrayArgument, word);
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    const std::size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    const bool has_value = equals != std::string_view::npos && name.starts_with("--");
    if (name == "--help" || name == "-h" || name == "--version" || name == "-V" ||
        name == "--check" || name == "--repair" || name == "--yes") {
      if (has_value) return failure(texts::kNoValueAllowed, word);
      if (name == "--check" || name == "--repair") {
        (name == "--check" ? check : repair) = true;
        if (check && repair) return failure(texts::kOneCommand, word);
        continue;
      }
      if (name == "--yes") {
        yes = true;
        continue;
      }
      options.command = (name == "--help" || name == "-h") ? Command::help : Command::version;
      return options;
    }
    if (name != "--first" && name != "--last") return failure(texts::kUnknownOption, word);
    std::string_view value;
    if (has_value) {
      value = word.substr(equals + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      return failure(texts::kValueMissing, word);
    }
    const std::optional<int> number = company_number(value);
    if (!number) return failure(texts::kBadCompany, value);
    (name == "--first" ? options.first : options.last) = number;
  }
  if (!check && !repair && (options.first || options.last)) {
    return failure(texts::kOnlyWithCheck, options.first ? "--first" : "--last");
  }
  if (yes && !repair) return failure(texts::kOnlyWithRepair, "--yes");
  if (options.first && options.last && *options.last < *options.first) {
    Options wrong = failure(texts::kLastBelowFirst, std::to_string(*options.last));
    wrong.error += " < '" + std::to_string(*options.first) + "'";
    return wrong;
  }
  if (check) options.command = Command::check;
  if (repair) {
    if (!options.first || !options.last || !yes) {
      Options wrong;
      wrong.command = Command::usage_error;
      if (options.first && options.last) {
        wrong.error = texts::kRepairNeedsYes;
      } else {
        wrong.error =
            std::string(texts::kRepairNeedsRange) + (yes ? "" : std::string(texts::kAndYes));
      }
      return wrong;
    }
    options.command = Command::repair;
  }
  return options;
}

}  // namespace campofix::driver
