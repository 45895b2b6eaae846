/*
 * Checks and takes apart the names a program gives for tables: aliases, file names with their
 * extensions, memo file names and search paths. The functions keep no state and touch no files.
 * Letters are compared as plain ASCII, so the result does not depend on the locale, and accented
 * letters are neither accepted in an alias nor changed to upper case.
 */
#include "platform/table/table_names.h"

#include "platform/files/program_path.h"

namespace campofix::platform {
namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Digits may follow but not lead: "A1" passes, "2008VEND" does not.
AliasCheck check_alias(std::string_view alias) {
  if (alias.empty() || !(is_letter(alias[0]) || alias[0] == '_')) return AliasCheck::illegal;
  for (char c : alias) {
    if (!(is_letter(c) || is_digit(c) || c == '_')) return AliasCheck::illegal;
  }
  if (alias.size() == 1) {
    const char c = upper_case(alias)[0];
    // A to K and M alone are refused in either case; "L" and "_" pass.
    if ((c >= 'A' && c <= 'K') || c == 'M') return AliasCheck::illegal;
  }
  return AliasCheck::ok;
}

std::string upper_case(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string_view last_component(std::string_view path) {
  const std::size_t slash = path.find_last_of(kProgramSeparator);
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool has_directory(std::string_view path) {
  return path.find(kProgramSeparator) != std::string_view::npos;
}

std::string with_table_extension(std::string_view name) {
  std::string out(name);
  // Only the last component counts, so a dot in a directory name does not pass for an extension.
  if (last_component(name).find('.') == std::string_view::npos) out += ".dbf";
  return out;
}

// Cuts at the last dot, so "a.b.dbf" gives "a.b". The result points into the caller's text and
// must not outlive it.
std::string_view base_name(std::string_view file_name) {
  const std::size_t dot = file_name.find_last_of('.');
  return dot == std::string_view::npos ? file_name : file_name.substr(0, dot);
}

std::string memo_name(std::string_view table_file_name) {
  const std::size_t dot = table_file_name.find_last_of('.');
  // The first letter of the extension decides: "T.DBF" gives "T.DBT", while "t.dbf" or a bare "t"
  // gives "t.dbt".
  const bool upper = dot != std::string_view::npos && dot + 1 < table_file_name.size() &&
                     table_file_name[dot + 1] >= 'A' && table_file_name[dot + 1] <= 'Z';
  return std::string(base_name(table_file_name)) + (upper ? ".DBT" : ".dbt");
}

std::vector<std::string> search_directories(std::string_view search_path) {
  std::vector<std::string> dirs;
  std::size_t start = 0;
  while (start <= search_path.size()) {
    std::size_t end = search_path.find_first_of(";,", start);
    if (end == std::string_view::npos) end = search_path.size();
    // Empty entries are dropped and order is kept: "a;;b," gives "a" and "b".
    if (end > start) dirs.emplace_back(search_path.substr(start, end - start));
    start = end + 1;
  }
  return dirs;
}

}  // namespace campofix::platform
