// dbf_write NAME < SPEC: creates the table NAME in the working directory and fills it from
// SPEC on standard input: a first line of fields NAME:TYPE:LENGTH:DECIMALS separated by
// tabs, then one line per record with a value per field separated by tabs: texts (C, M)
// in hex, numbers as decimals, dates as 8 bytes or "", logicals T or F.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/posix_file_system.h"
#include "platform/table/table_engine.h"
#include "tool_errors.h"

namespace {

using campofix::platform::Value;

std::vector<std::string> split(const std::string& line, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(line);
  std::string part;
  while (std::getline(in, part, sep)) parts.push_back(part);
  if (!line.empty() && line.back() == sep) parts.emplace_back();
  return parts;
}

std::string unhex(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  }
  return out;
}

Value parsed(const std::string& type, const std::string& text) {
  if (type == "N") return Value::number(campofix::platform::Decimal::parse(text));
  if (type == "D") return Value::date({text});
  if (type == "L") return Value::logical(text == "T");
  return Value::text(unhex(text));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dbf_write NAME < SPEC\n";
    return 2;
  }
  std::string line;
  if (!std::getline(std::cin, line)) return 2;
  campofix::platform::STRU structure;
  for (const std::string& f : split(line, '\t')) {
    const std::vector<std::string> p = split(f, ':');
    if (p.size() != 4) return 2;
    structure.push_back({p[0], p[1], std::stoi(p[2]), std::stoi(p[3])});
  }
  campofix::platform::PosixFileSystem fs;
  campofix::tools::PrintingErrors errors;
  campofix::platform::RealClock clock;
  campofix::platform::TableEngine engine(fs, errors, clock);
  if (!engine.create(argv[1], structure) || !engine.open(argv[1], false, "OUT")) return 1;
  while (std::getline(std::cin, line)) {
    const std::vector<std::string> values = split(line, '\t');
    engine.append();
    for (std::size_t i = 0; i < values.size() && i < structure.size(); ++i) {
      engine.write(static_cast<int>(i + 1), parsed(structure[i].type, values[i]));
    }
  }
  const bool flushed = engine.flush();
  engine.close_all();
  return flushed && !errors.any() ? 0 : 1;
}
