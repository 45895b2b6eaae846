// The cost of the check's look at damaged tables on the real disk, apart from the look for
// other processes holding a table open (its own figure is locked_open_bench's): a company
// directory of N copies of the worked example's damaged table, half of them with an index
// beside them, checked the way --check does, its holders' look answered at once; and the
// same with a header count one above the records, which --check looks at twice (the form's
// run's look and --repair's, which mends the count).
//   table_look_bench <work dir> <tables>...   milliseconds a table, for each count
// The work dir is relative to the current directory, as the program's company paths are.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/errors/noting_error_handler.h"
#include "platform/files/posix_file_system.h"
#include "platform/files/read_only_file_system.h"
#include "platform/table/table_engine.h"
#include "platform/time/clock.h"
#include "repair/check_scan.h"
#include "testing/worked_example.h"

namespace {

using namespace campofix;

// The check's read-only disk whose look for other holders finds none, so that only the
// look at the tables is timed.
class NoHolders final : public platform::ReadOnlyFileSystem {
 public:
  using ReadOnlyFileSystem::ReadOnlyFileSystem;
  platform::Holders open_elsewhere(const std::string&) override { return platform::Holders::none; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: table_look_bench WORK_DIR TABLES...\n");
    return 2;
  }
  const std::string table = test_support::worked_example_fields().record({"1", "ANA"}).build().dbf;
  std::string count_above = table;
  count_above[4] = static_cast<char>(count_above[4] + 1);
  for (int run = 0; run < 2 * (argc - 2); ++run) {
    const int arg = 2 + run / 2;
    const bool mend = run % 2 == 1;
    const int tables = std::atoi(argv[arg]);
    const std::filesystem::path company = std::filesystem::path(argv[1]) / "firma1";
    std::filesystem::remove_all(argv[1]);
    std::filesystem::create_directories(company);
    for (int i = 0; i < tables; ++i) {
      const std::string name = std::string("T").append(std::to_string(100000 + i));
      std::ofstream(company / (name + ".DBF"), std::ios::binary) << (mend ? count_above : table);
      if (i % 2 == 0) std::ofstream(company / (name + ".NTX")) << "index";
    }
    platform::PosixFileSystem disk;
    NoHolders read_only(disk);
    platform::NotingErrorHandler alerts;
    platform::RealClock clock;
    platform::TableEngine engine(read_only, alerts, clock, platform::TableAccess::read_only);
    const std::string directory = std::string(argv[1]) + "\\firma1";
    engine.set_default_directory(directory);
    engine.set_search_path(directory);
    const auto start = std::chrono::steady_clock::now();
    const repair::CompanyFinding found =
        repair::check_company(read_only, engine, alerts, directory + "\\");
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("table_look: %6d damaged tables%s, %zu found: %.3f ms a table\n", tables,
                mend ? " with a count to mend" : "", found.findings.size(),
                took.count() * 1000 / tables);
  }
  std::filesystem::remove_all(argv[1]);
  return 0;
}
