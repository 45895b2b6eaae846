// The text report of a command without a terminal (--check, --repair, --restore) on stdout,
// line by line: code page 850 in, UTF-8 out, every byte of a name shown as its glyph so no
// name can end a line. With --json the lines are only dropped: the document written at the
// end says it all, so the text and the JSON are chosen here alone. A line of how far the work
// has come, shown on the same terminal, is taken away before each line, so that neither
// writes over the other and no company is shown twice.
#pragma once

#include <ostream>
#include <string_view>

namespace campofix::driver {

class ProgressDisplay;

class ReportLines {
 public:
  // `quiet`: nothing is written (--json).
  ReportLines(std::ostream& out, bool quiet) : out_(out), quiet_(quiet) {}

  void line(std::string_view cp850);
  // A line made as UTF-8 already (the summary of divergencias.csv).
  void utf8_line(std::string_view utf8);

  // While it lives, `progress` (may be null) is taken away before each line.
  class Around {
   public:
    Around(ReportLines& lines, ProgressDisplay* progress) : lines_(lines) {
      lines_.progress_ = progress;
    }
    ~Around() { lines_.progress_ = nullptr; }
    Around(const Around&) = delete;
    Around& operator=(const Around&) = delete;

   private:
    ReportLines& lines_;
  };

 private:
  std::ostream& out_;
  bool quiet_;
  ProgressDisplay* progress_ = nullptr;
};

}  // namespace campofix::driver
