// Names as the operator sees them: a directory's line feed or escape never reaches
// the run log as a control byte (caret notation there, "^J"), and a name the host keeps in
// UTF-8 is shown as UTF-8 on stdout and in the JSON, not as code page 850 glyphs.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "platform/program_exit.h"
#include "testing/memory_file_system.h"
#include "testing/shown_paths.h"
#include "testing/worked_example.h"

namespace campofix::driver {
namespace {

class NamesShownTest : public ::testing::Test {
 protected:
  NamesShownTest() {
    const std::string damaged =
        test_support::worked_example_fields().record({"1", "ANA"}).build().dbf;
    disk_.add_file("dir\nx/CLIENTES.DBF", damaged);
    disk_.add_file("diret\xC3\xB3rios/CLIENTES.DBF", damaged);
    disk_.add_file("esc\x1B[2J/CLIENTES.DBF", damaged);
  }

  std::string run(std::vector<const char*> words) {
    words.insert(words.begin(), "campofix");
    std::ostringstream out, err;
    (void)run_command(parse_options(static_cast<int>(words.size()), words.data()), disk_, clock_,
                      out, err, {});
    return out.str();
  }

  platform::MemoryFileSystem disk_;
  platform::VirtualClock clock_;
};

TEST_F(NamesShownTest, TheRunLogHoldsNoControlByteOfAName) {
  (void)run({"--repair", "--yes", "dir\nx/CLIENTES.DBF", "esc\x1B[2J/CLIENTES.DBF"});
  const std::string log = disk_.contents("converte.txt").value();
  EXPECT_NE(log.find(test_support::as_shown("\r\nConvertendo diretorio dir^Jx/\r\n")),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(test_support::as_shown("\r\nConvertendo diretorio esc^[[2J/\r\n")),
            std::string::npos)
      << log;
  for (std::size_t at = 0; at < log.size(); ++at) {
    const unsigned char c = static_cast<unsigned char>(log[at]);
    if (c == '\n') {
      EXPECT_TRUE(at > 0 && log[at - 1] == '\r') << "a line feed alone at " << at;
    } else if (c < 0x20 && c != '\r') {
      EXPECT_TRUE(c == 0x1A && at + 1 == log.size()) << "control byte " << int(c) << " at " << at;
    }
  }
}

TEST_F(NamesShownTest, ANameInUtf8IsShownAsUtf8OnStdoutAndInTheJson) {
  const std::string check = run({"--check", "diret\xC3\xB3rios/CLIENTES.DBF"});
  EXPECT_NE(
      check.find(test_support::as_shown("diret\u00f3rios/CLIENTES.DBF: seria reconstru\u00edda")),
      std::string::npos)
      << check;
  const nlohmann::json document =
      nlohmann::json::parse(run({"--check", "--json", "diret\xC3\xB3rios/CLIENTES.DBF"}));
  EXPECT_EQ(document["companies"][0]["directory"], "diret\u00f3rios");
  // A line feed in a name stays its glyph on stdout: it ends no line.
  const std::string repair = run({"--repair", "--yes", "dir\nx/CLIENTES.DBF"});
  EXPECT_NE(repair.find(test_support::as_shown("dir\u25D9x/CLIENTES.DBF: reconstru\u00edda\n")),
            std::string::npos)
      << repair;
}

}  // namespace
}  // namespace campofix::driver
