// dbf_dump NAME: opens the table NAME (a program path, from the working directory) and
// prints its structure and its records, one line each, fields separated by tabs. Structure:
// NAME:TYPE:LENGTH:DECIMALS. Records, deleted ones included: texts (C, M) in hex, numbers as exact
// decimals, dates as their 8 bytes ("" when empty), logicals T or F.
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/files/posix_file_system.h"
#include "platform/table/table_engine.h"
#include "tool_errors.h"

namespace {

using campofix::platform::Value;

std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string shown(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::text:
      return hex(v.as_text());
    case Value::Kind::number:
      return v.as_number().to_string();
    case Value::Kind::date:
      return v.as_date().yyyymmdd;
    case Value::Kind::logical:
      return v.as_logical() ? "T" : "F";
    case Value::Kind::nil:
      break;
  }
  return "nil";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: dbf_dump NAME\n";
    return 2;
  }
  campofix::platform::PosixFileSystem fs;
  campofix::tools::PrintingErrors errors;
  campofix::platform::RealClock clock;
  campofix::platform::TableEngine engine(fs, errors, clock);
  if (!engine.open(argv[1], false, "DUMP")) return 1;
  const auto structure = engine.structure();
  std::string line;
  for (const auto& f : structure) {
    line += (line.empty() ? "" : "\t") + f.name + ":" + f.type + ":" + std::to_string(f.length) +
            ":" + std::to_string(f.decimals);
  }
  std::cout << line << '\n';
  for (engine.go_top(); !engine.eof(); engine.skip()) {
    line.clear();
    for (std::size_t i = 1; i <= structure.size(); ++i) {
      if (i > 1) line += '\t';
      line += shown(engine.read(static_cast<int>(i)));
    }
    std::cout << line << '\n';
  }
  engine.close_all();
  return errors.any() ? 1 : 0;
}
