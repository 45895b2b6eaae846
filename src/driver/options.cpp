/*
 * Turns the command line into one Options value or one usage error. A single pass from left to
 * right collects flags, values and table names, and the rules on which of them go together are
 * checked after it, once the whole line is known. The first mistake found ends the work, and its
 * text quotes the offending word through shown_word. The number readers accept a value only when
 * the whole word is a number in range.
 */
#include "driver/options.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "driver/options_texts.h"
#include "platform/console/cp850.h"

namespace campofix::driver {
namespace {

// constexpr so that the assertions below can count inside the texts at compile time. The search
// resumes one character further on, so overlapping matches count: "aa" is in "aaa" twice.
constexpr int times_named(std::string_view text, std::string_view part) {
  int count = 0;
  for (auto at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}
// The usage error and the help's --first and --last lines state the range as it is.
static_assert(times_named(options_texts::kBadCompany, kCompanyRangeText) == 1);
static_assert(times_named(options_texts::kHelp, kCompanyRangeText) == 2);

// The byte must come in unsigned, since both halves index the digits: 0x1B gives 1 and 11, written
// \x1B.
void put_escaped(std::string& out, unsigned char byte) {
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

// The length of the UTF-8 sequence at the start of `text` and its code point; 0 when it
// is not one (a stray byte, a cut or overlong sequence, a surrogate).
std::size_t utf8_sequence(std::string_view text, char32_t& code_point) {
  // `text` must not be empty. On a result of 0, `code_point` may hold a partial value and is not
  // to be used.
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  // The lowest code point that needs this length; anything below it is an overlong form. E0 80 80
  // decodes to 0, under 0x800, and is turned down.
  char32_t smallest = 0;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  }
  // C0 and C1 could only begin overlong forms, so two-byte leads start at C2. For C3 B3 the lead
  // leaves 3, and the next byte makes it (3 << 6) | 0x33 = 0xF3.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    smallest = 0x10000;
  } else {
    return 0;
  }
  // Checked before the loop, which would otherwise read past the end of a cut sequence.
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  // UTF-8 has no surrogates, though their bit pattern fits three bytes: ED A0 80 decodes to
  // 0xD800.
  const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  return code_point < smallest || code_point > 0x10FFFF || surrogate ? 0 : length;
}

// A word of the command line (UTF-8 as the terminal typed it) as code page 850 text for
// the error line: each character the code page has as its byte, and every other byte (not
// UTF-8, a control character, a character the code page lacks) as \xNN, so the line shows
// what was typed and no byte of it reaches the terminal as a control. A character is
// kept only where the code page's byte shows as that very character (a soft hyphen, which
// the screen shows as "-", is not).
std::string shown_word(std::string_view word) {
  std::string out;
  while (!word.empty()) {
    char32_t code_point = 0;
    std::size_t length = utf8_sequence(word, code_point);
    // A failed decode skips the lookup, because the code point is not valid then.
    const int byte = length == 0 ? -1 : platform::cp850_from_unicode(code_point);
    if (byte < 0 || platform::cp850_glyph(static_cast<std::uint8_t>(byte)) != code_point) {
      // A stray byte has length 0 and is raised to 1; without that, remove_prefix would take
      // nothing and the loop would not end. A character of several bytes gets one escape for each
      // byte.
      length = std::max<std::size_t>(length, 1);
      for (std::size_t i = 0; i < length; ++i) {
        put_escaped(out, static_cast<unsigned char>(word[i]));
      }
    } else {
      out += static_cast<char>(byte);
    }
    word.remove_prefix(length);
  }
  return out;
}

// Starts from fresh Options, so nothing parsed before the mistake reaches the caller.
Options failure(std::string_view why, std::string_view word) {
  Options options;
  options.command = Command::usage_error;
  options.error = std::string(why) + "'" + shown_word(word) + "'";
  return options;
}

// from_chars stops at the first character it can't use, so the end is compared with the end of the
// text: "12x" is refused, while "007" reads as 7. A number too large for int comes back as an
// error.
std::optional<int> company_number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() ||
      text.front() == '+' || value < kFirstCompany || value > kLastCompany) {
    return std::nullopt;
  }
  return value;
}

// The whole word must be the number, as for a company: "1" and "256" pass, while "0", "257" and
// "8x" give nullopt.
std::optional<int> job_count(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty() || value < 1 ||
      value > kMostJobs) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

Options parse_options(int argc, const char* const* argv) {
  Options options;
  bool check = false;
  bool repair = false;
  bool restore = false;
  bool yes = false;
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    // An empty word or a lone "-" counts as a table name. The size is tested first, so front() is
    // not called on an empty word.
    if (options_ended || word.size() < 2 || word.front() != '-') {
      options.tables.emplace_back(word);
      continue;
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    // Without "=" the position is npos and substr gives the whole word. "--first=3" splits into
    // the name "--first" and, further down, the value "3".
    const std::size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    const bool has_value = equals != std::string_view::npos;
    if (name == "--help" || name == "-h" || name == "--version" || name == "-V" ||
        name == "--check" || name == "--repair" || name == "--restore" || name == "--yes" ||
        name == "--json" || name == "--dry-run" || name == "--force") {
      if (has_value) return failure(options_texts::kNoValueAllowed, word);
      if (name == "--check" || name == "--repair" || name == "--restore") {
        (name == "--check" ? check : name == "--repair" ? repair : restore) = true;
        // Counts different commands, not words: "--check --check" makes 1 and passes, "--check
        // --repair" makes 2 and the error names the second.
        if (int(check) + int(repair) + int(restore) > 1)
          return failure(options_texts::kOneCommand, word);
        continue;
      }
      if (name == "--yes" || name == "--json") {
        (name == "--yes" ? yes : options.json) = true;
        continue;
      }
      if (name == "--dry-run" || name == "--force") {
        (name == "--dry-run" ? options.dry_run : options.force) = true;
        continue;
      }
      // Returning here skips the checks after the loop, and `words` stays empty. A mistake further
      // left has already been reported.
      options.command = (name == "--help" || name == "-h") ? Command::help : Command::version;
      return options;
    }
    if (name != "--first" && name != "--last" && name != "--jobs" && name != "-j") {
      return failure(options_texts::kUnknownOption, word);
    }
    std::string_view value;
    if (has_value) {
      value = word.substr(equals + 1);
    } else if (i + 1 < argc) {
      // The next word is taken whatever it looks like, and the index moves past it. In "--first
      // --last" the value is "--last", which company_number then refuses.
      value = argv[++i];
    } else {
      return failure(options_texts::kValueMissing, word);
    }
    if (name == "--jobs" || name == "-j") {
      const std::optional<int> jobs = job_count(value);
      if (!jobs) return failure(options_texts::kBadJobs, value);
      options.jobs = *jobs;
      continue;
    }
    // A repeated option overwrites the earlier value: "--first 1 --first 2" leaves 2.
    const std::optional<int> number = company_number(value);
    if (!number) return failure(options_texts::kBadCompany, value);
    (name == "--first" ? options.first : options.last) = number;
  }
  // These checks wait for the end of the loop because a command may follow its tables, as in
  // "X.DBF --check". Their order decides which error is told when several apply.
  if (!check && !repair && !restore && !options.tables.empty()) {
    return failure(options_texts::kStrayArgument, options.tables.front());
  }
  if (!options.tables.empty() && (options.first || options.last)) {
    return failure(options_texts::kTableWithRange, options.tables.front());
  }
  if (!check && !repair && !restore && (options.first || options.last)) {
    return failure(options_texts::kOnlyWithCheck, options.first ? "--first" : "--last");
  }
  if (yes && !repair) return failure(options_texts::kOnlyWithRepair, "--yes");
  if (options.json && !check && !repair && !restore) {
    return failure(options_texts::kOnlyWithCheck, "--json");
  }
  if ((options.dry_run || options.force) && !restore) {
    return failure(options_texts::kOnlyWithRestore, options.dry_run ? "--dry-run" : "--force");
  }
  // An equal pair passes as a range of one company. failure has already quoted the last number, so
  // for 5 and 3 the line ends in '3' < '5'.
  if (options.first && options.last && *options.last < *options.first) {
    Options wrong = failure(options_texts::kLastBelowFirst, std::to_string(*options.last));
    wrong.error += " < '" + std::to_string(*options.first) + "'";
    return wrong;
  }
  if (check) options.command = Command::check;
  const bool named = !options.tables.empty();
  if (repair) {
    // With tables or a full range, only --yes can be lacking. Otherwise the error asks for the
    // range, and for --yes as well if that is absent too. Built without failure, since there is no
    // word to quote.
    if ((!named && (!options.first || !options.last)) || !yes) {
      Options wrong;
      wrong.command = Command::usage_error;
      if (named || (options.first && options.last)) {
        wrong.error = options_texts::kRepairNeedsYes;
      } else {
        wrong.error = std::string(options_texts::kRepairNeedsRange) +
                      (yes ? "" : std::string(options_texts::kAndYes));
      }
      return wrong;
    }
    options.command = Command::repair;
  }
  if (restore) {
    if (!named && (!options.first || !options.last)) {
      Options wrong;
      wrong.command = Command::usage_error;
      wrong.error = options_texts::kRestoreNeedsRange;
      return wrong;
    }
    options.command = Command::restore;
  }
  // Filled only on this last path, so a usage error carries no words. With no command given,
  // `command` is still form here.
  options.words.assign(argv + 1, argv + argc);
  return options;
}

// A core count of 0 or less gives 1, 2 stays 2, and 16 is held to 4.
int default_jobs(int usable_cores) { return std::clamp(usable_cores, 1, kJobsThatHelp); }

}  // namespace campofix::driver
