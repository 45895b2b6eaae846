// The cost of the check's look on the real disk, apart from the look for other processes
// holding a table open (its own figure is locked_open_bench's), its holders' look answered at
// once:
//   table_look_bench <work dir> damaged <tables>...   a company directory of N copies of the
//       worked example's damaged table, half of them with an index beside them; and the same
//       with a header count one above the records, which --check looks at twice (the form's
//       run's look and --repair's, which mends the count): milliseconds a table, per count
//   table_look_bench <work dir> healthy <tables>      a company of N small healthy tables of
//       every field type with their memo files, as an application's company holds them
//   table_look_bench <work dir> large <bytes>         one healthy table of every field type
//       and about that many bytes, with its memo file (a memo every tenth record)
// The work dir is relative to the current directory, as the program's company paths are.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/errors/noting_error_handler.h"
#include "platform/files/posix_file_system.h"
#include "platform/files/read_only_file_system.h"
#include "platform/table/table_engine.h"
#include "platform/time/clock.h"
#include "repair/check_scan.h"
#include "testing/dbf_builder.h"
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

struct Checked {
  std::size_t findings = 0;
  double seconds = 0;
};

// The check's look at every table of <work dir>/firma1.
Checked check(const std::string& work) {
  platform::PosixFileSystem disk;
  NoHolders read_only(disk);
  platform::NotingErrorHandler alerts;
  platform::RealClock clock;
  platform::TableEngine engine(read_only, alerts, clock, platform::TableAccess::read_only);
  const std::string directory = work + "\\firma1";
  engine.set_default_directory(directory);
  engine.set_search_path(directory);
  const auto start = std::chrono::steady_clock::now();
  const repair::CompanyFinding found =
      repair::check_company(read_only, engine, alerts, directory + "\\");
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return {found.findings.size(), took.count()};
}

std::filesystem::path fresh_company(const std::string& work) {
  const std::filesystem::path company = std::filesystem::path(work) / "firma1";
  std::filesystem::remove_all(work);
  std::filesystem::create_directories(company);
  return company;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

int damaged(const std::string& work, const std::vector<int>& counts) {
  const std::string table = test_support::worked_example_fields().record({"1", "ANA"}).build().dbf;
  std::string count_above = table;
  count_above[4] = static_cast<char>(count_above[4] + 1);
  for (const int tables : counts) {
    for (const bool mend : {false, true}) {
      const std::filesystem::path company = fresh_company(work);
      for (int i = 0; i < tables; ++i) {
        const std::string name = std::string("T").append(std::to_string(100000 + i));
        write_file(company / (name + ".DBF"), mend ? count_above : table);
        if (i % 2 == 0) write_file(company / (name + ".NTX"), "index");
      }
      const Checked checked = check(work);
      std::printf("table_look: %6d damaged tables%s, %zu found: %.3f ms a table\n", tables,
                  mend ? " with a count to mend" : "", checked.findings,
                  checked.seconds * 1000 / tables);
    }
  }
  return 0;
}

test_support::DbfBuilder every_type_fields() {
  test_support::DbfBuilder b;
  b.field("CODIGO", 'N', 8)
      .field("NOME", 'C', 40)
      .field("VALOR", 'N', 12, 2)
      .field("DATA", 'D', 8)
      .field("ATIVO", 'L', 1)
      .field("OBS", 'M', 10);
  return b;
}

std::vector<std::string> row(unsigned i) {
  const std::string number = std::to_string(i);
  return {number,     "CLIENTE " + number, number + ".25",
          "20260102", i % 2 ? "T" : "F",   i % 10 == 0 ? "nota do cliente " + number : ""};
}

int healthy(const std::string& work, int tables) {
  const std::filesystem::path company = fresh_company(work);
  for (int i = 0; i < tables; ++i) {
    test_support::DbfBuilder b = every_type_fields();
    for (unsigned r = 0; r < 20; ++r) b.record(row(r));
    const test_support::DbfImage image = b.build();
    const std::string name = std::string("T").append(std::to_string(100000 + i));
    write_file(company / (name + ".DBF"), image.dbf);
    write_file(company / (name + ".DBT"), image.dbt);
  }
  const Checked checked = check(work);
  std::printf(
      "table_look: %6d healthy tables of every type with memo files, %zu found: %.3f ms a "
      "table\n",
      tables, checked.findings, checked.seconds * 1000 / tables);
  return checked.findings == 0 ? 0 : 1;
}

// A table of about `bytes` made of copies of one block of records, and its memo file: the
// block's memos, each record's reference moved on by the block's memos at every copy.
int large(const std::string& work, unsigned long long bytes) {
  const std::filesystem::path company = fresh_company(work);
  constexpr unsigned kBlockRecords = 1000;
  test_support::DbfBuilder b = every_type_fields();
  for (unsigned r = 0; r < kBlockRecords; ++r) b.record(row(r));
  const test_support::DbfImage block = b.build();
  const std::size_t header = static_cast<unsigned char>(block.dbf[8]) |
                             static_cast<std::size_t>(static_cast<unsigned char>(block.dbf[9]))
                                 << 8;
  const std::size_t length = static_cast<unsigned char>(block.dbf[10]) |
                             static_cast<std::size_t>(static_cast<unsigned char>(block.dbf[11]))
                                 << 8;
  const std::string records = block.dbf.substr(header, kBlockRecords * length);
  const std::string memos = block.dbt.substr(512);
  const std::uint64_t memo_blocks = memos.size() / 512;
  const unsigned copies = static_cast<unsigned>(bytes / records.size() + 1);
  std::string head = block.dbf.substr(0, header);
  const std::uint32_t count = copies * kBlockRecords;
  for (int i = 0; i < 4; ++i) head[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
  std::ofstream table(company / "GRANDE.DBF", std::ios::binary);
  std::ofstream memo(company / "GRANDE.DBT", std::ios::binary);
  table << head;
  std::string memo_head(512, '\0');
  const std::uint64_t next_free = 1 + copies * memo_blocks;
  for (int i = 0; i < 4; ++i) memo_head[i] = static_cast<char>((next_free >> (8 * i)) & 0xFF);
  memo << memo_head;
  const std::size_t memo_offset = length - 10;  // OBS is the last field
  for (unsigned c = 0; c < copies; ++c) {
    std::string moved = records;
    for (unsigned r = 0; r < kBlockRecords; ++r) {
      std::string reference = moved.substr(r * length + memo_offset, 10);
      const std::size_t digits = reference.find_first_not_of(' ');
      if (digits == std::string::npos) continue;
      const std::uint64_t at = std::stoull(reference.substr(digits)) + c * memo_blocks;
      std::string shown = std::to_string(at);
      shown.insert(0, 10 - shown.size(), ' ');
      moved.replace(r * length + memo_offset, 10, shown);
    }
    table << moved;
    memo << memos;
  }
  table << '\x1A';
  table.close();
  memo.close();
  const Checked checked = check(work);
  std::printf(
      "table_look: one healthy table of %u records of %zu bytes (%llu MB) with a memo "
      "file of %llu MB, %zu found: %.3f s\n",
      count, length, static_cast<unsigned long long>(header + count * length) / 1000000,
      static_cast<unsigned long long>((1 + copies * memo_blocks) * 512) / 1000000, checked.findings,
      checked.seconds);
  return checked.findings == 0 ? 0 : 1;
}

int usage() {
  std::fprintf(stderr,
               "usage: table_look_bench WORK_DIR damaged TABLES... | healthy TABLES | large "
               "BYTES\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 3) return usage();
  const std::string& work = args[0];
  int status = 0;
  if (args[1] == "damaged") {
    std::vector<int> counts;
    for (std::size_t i = 2; i < args.size(); ++i) counts.push_back(std::atoi(args[i].c_str()));
    status = damaged(work, counts);
  } else if (args[1] == "healthy" && args.size() == 3) {
    status = healthy(work, std::atoi(args[2].c_str()));
  } else if (args[1] == "large" && args.size() == 3) {
    status = large(work, std::stoull(args[2]));
  } else {
    return usage();
  }
  std::filesystem::remove_all(work);
  return status;
}
