// A report that cannot be written (a full disk, a pipe closed early) is an operational
// failure, not an internal one: the status is the run's with bit 8, the line is on stderr,
// and a text report no one reads any more ends the run before the next company, the tables
// of the company in work finished, those after it untouched.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "platform/program_exit.h"
#include "testing/memory_file_system.h"
#include "testing/worked_example.h"

namespace campofix::driver {
namespace {

using platform::exit_status::kCouldNotLook;
using platform::exit_status::kRepaired;

// A stream buffer that takes nothing, as a full disk or a pipe closed at the other end.
class Refusing final : public std::streambuf {
 protected:
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

class LostReportTest : public ::testing::Test {
 protected:
  LostReportTest() {
    for (const char* company : {"firma1", "firma2"}) {
      disk_.add_file(std::string(company) + "/CLIENTES.DBF", damaged_);
    }
  }

  int run(std::vector<const char*> words) {
    words.insert(words.begin(), "campofix");
    return run_command(parse_options(static_cast<int>(words.size()), words.data()), disk_, clock_,
                       lost_, err_, {});
  }
  bool rebuilt(const char* company) {
    return disk_.contents(std::string(company) + "/CLIENTES.DBF").value() != damaged_;
  }

  std::string damaged_ = test_support::worked_example_fields().record({"1", "ANA"}).build().dbf;
  platform::MemoryFileSystem disk_;
  platform::VirtualClock clock_;
  Refusing refusing_;
  std::ostream lost_{&refusing_};
  std::ostringstream err_;
};

TEST_F(LostReportTest, TheTextReportEndsTheRunBeforeTheNextCompany) {
  EXPECT_EQ(run({"--repair", "--yes", "--first", "1", "--last", "2"}), kRepaired | kCouldNotLook);
  EXPECT_EQ(err_.str(), "campofix: erro ao escrever na saída padrão\n");
  EXPECT_TRUE(rebuilt("firma1"));
  EXPECT_FALSE(rebuilt("firma2"));
}

TEST_F(LostReportTest, TheJsonReportIsLostOnlyAtTheEnd) {
  EXPECT_EQ(run({"--repair", "--yes", "--first", "1", "--last", "2", "--json"}),
            kRepaired | kCouldNotLook);
  EXPECT_EQ(err_.str(), "campofix: erro ao escrever na saída padrão\n");
  EXPECT_TRUE(rebuilt("firma1"));
  EXPECT_TRUE(rebuilt("firma2"));
}

TEST_F(LostReportTest, TheCheckAndTheRestoreSayItTheSameWay) {
  EXPECT_EQ(run({"--check", "--first", "1", "--last", "2"}), kRepaired | kCouldNotLook);
  EXPECT_EQ(run({"--restore", "--first", "1", "--last", "2"}), kCouldNotLook);
  EXPECT_EQ(run({"--version"}), kCouldNotLook);
}

}  // namespace
}  // namespace campofix::driver
