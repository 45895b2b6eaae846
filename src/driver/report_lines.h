// The text report of a command without a terminal (--check, --repair, --restore) on stdout,
// line by line: code page 850 in, UTF-8 out, every byte of a name shown as its glyph so no
// name can end a line. With --json the lines are only dropped: the document written at the
// end says it all, so the text and the JSON are chosen here alone.
#pragma once

#include <ostream>
#include <string_view>

namespace campofix::driver {

class ReportLines {
 public:
  // `quiet`: nothing is written (--json).
  ReportLines(std::ostream& out, bool quiet) : out_(out), quiet_(quiet) {}

  void line(std::string_view cp850);
  // A line made as UTF-8 already (the summary of divergencias.csv).
  void utf8_line(std::string_view utf8);

 private:
  std::ostream& out_;
  bool quiet_;
};

}  // namespace campofix::driver
