// The two ways to mend a count that is wrong, on the real disk, each after the same
// verified backup copy into ok/:
//   header_mend_bench make <work dir> <bytes>   firma1/GRANDE.DBF: 10 fields, no repeated
//                                               name, its header counting one record less
//                                               than the file holds, and its open's cost
//   header_mend_bench repair <work dir>         what --repair does: the scan with headers
//                                               mended (backup, the table's bytes copied
//                                               beside it with the count set, the tail cut
//                                               and the end byte, read back, one rename)
//   header_mend_bench patch <work dir>          the other way: the backup, then under the
//                                               table's lock the count written in place,
//                                               the tail cut and the file synced (a kill
//                                               between its writes leaves neither table)
// Each prints its seconds and peak memory. Work dirs are relative to the current directory.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/divergence_file.h"
#include "platform/console/console.h"
#include "platform/context.h"
#include "platform/files/posix_file_system.h"
#include "platform/table/table_engine.h"
#include "platform/time/clock.h"
#include "repair/backup.h"
#include "repair/scan.h"
#include "testing/scripted_terminal.h"

namespace {

using namespace campofix;

constexpr int kFields = 10;
constexpr unsigned kFieldLength = 20;
constexpr unsigned kRecordLength = 1 + kFields * kFieldLength;
constexpr unsigned kHeaderLength = 32 + 32 * kFields + 1;

void put_le(std::string& s, std::size_t at, unsigned value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    s[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class CountingErrors final : public platform::ErrorHandler {
 public:
  platform::Choice handle(const platform::EngineError& error) override {
    std::fprintf(stderr, "error: %s\n", error.message().c_str());
    ++count_;
    return platform::Choice::use_default;
  }
  int count() const { return count_; }

 private:
  int count_ = 0;
};

int make(const std::string& work, unsigned long long bytes) {
  const unsigned records = static_cast<unsigned>(bytes / kRecordLength);
  std::filesystem::create_directories(work + "/firma1");
  std::string header(32, '\0');
  header[0] = 0x03;
  header[1] = 126;
  header[2] = 1;
  header[3] = 2;
  put_le(header, 4, records - 1, 4);  // an append whose count never reached the header
  put_le(header, 8, kHeaderLength, 2);
  put_le(header, 10, kRecordLength, 2);
  for (int i = 0; i < kFields; ++i) {
    std::string d(32, '\0');
    const std::string name = "CAMPO" + std::to_string(i);
    std::memcpy(d.data(), name.data(), name.size());
    d[11] = 'C';
    d[16] = static_cast<char>(kFieldLength);
    header += d;
  }
  header += '\r';
  std::ofstream file(work + "/firma1/GRANDE.DBF", std::ios::binary | std::ios::trunc);
  file << header;
  std::string buffer;
  for (unsigned row = 0; row < records; ++row) {
    std::string record(kRecordLength, ' ');
    char text[16];
    const int length = std::snprintf(text, sizeof text, "V%u", row);
    for (int i = 0; i < kFields; ++i) {
      std::memcpy(record.data() + 1 + i * kFieldLength, text, static_cast<std::size_t>(length));
    }
    buffer += record;
    if (buffer.size() > (1u << 20)) {
      file << buffer;
      buffer.clear();
    }
  }
  file << buffer << '\x1A';
  file.close();
  if (!file) return 1;

  // What every look at the table now costs: the open counts its whole records.
  if (chdir(work.c_str()) != 0) return 1;
  platform::PosixFileSystem fs;
  CountingErrors errors;
  platform::VirtualClock clock;
  platform::TableEngine tables(fs, errors, clock);
  tables.set_default_directory(".\\firma1");
  tables.set_search_path(".\\firma1");
  const auto start = std::chrono::steady_clock::now();
  const bool opened = tables.open_in("", "GRANDE.DBF", false);
  const double open_seconds = seconds_since(start);
  std::printf("table of %u records of %u bytes; its open (whole records counted) %.3f s\n", records,
              kRecordLength, open_seconds);
  return opened && errors.count() == 0 ? 0 : 1;
}

int repair_run(const std::string& work) {
  if (chdir(work.c_str()) != 0) return 1;
  platform::VirtualClock clock;
  platform::ScriptedTerminal terminal(25, 80, clock);
  platform::CallChain chain;
  platform::Console console(terminal, chain);
  console.out().set_screen_copy(false);
  platform::PosixFileSystem fs;
  CountingErrors errors;
  platform::TableEngine tables(fs, errors, clock);
  platform::Context ctx{console, tables, errors, fs, clock, chain};
  tables.set_default_directory(".\\firma1");
  tables.set_search_path(".\\firma1");
  driver::DivergenceFile divergences(fs, errors);
  divergences.set_company(1);
  const auto start = std::chrono::steady_clock::now();
  repair::CHECASTRU(ctx, ".\\firma1\\", &divergences, nullptr, true);
  divergences.flush();
  const double took = seconds_since(start);
  const bool mended = std::filesystem::exists("firma1/ok/GRANDE.DBF");
  std::printf("repair: %.2f s (backup, patched copy read back, rename), peak %ld KiB%s\n", took,
              peak_kib(), mended ? "" : ", NOT MENDED");
  return mended && errors.count() == 0 ? 0 : 1;
}

int patch(const std::string& work) {
  platform::PosixFileSystem fs;
  const std::string company = work + "/firma1";
  const std::string table = company + "/GRANDE.DBF";
  const auto start = std::chrono::steady_clock::now();
  auto file = fs.open(table, platform::OpenMode::read_write_locked);
  if (!file) return 1;
  (void)fs.make_directory(company + "/ok", 0700);
  if (!repair::copy_into(fs, table, company + "/ok", "GRANDE.DBF")) return 1;
  const double backup = seconds_since(start);
  const std::uint64_t size = file.value()->size().value();
  const unsigned records = static_cast<unsigned>((size - kHeaderLength) / kRecordLength);
  std::string count(4, '\0');
  put_le(count, 0, records, 4);
  const std::uint64_t end = kHeaderLength + std::uint64_t{records} * kRecordLength;
  const char eof = 0x1A;
  const bool done = file.value()->write_at(4, count.data(), 4) &&
                    file.value()->write_at(end, &eof, 1) && file.value()->truncate(end + 1) &&
                    file.value()->sync();
  const double took = seconds_since(start);
  std::printf("patch: %.2f s (backup %.2f s, count, tail and sync %.3f s), peak %ld KiB\n", took,
              backup, took - backup, peak_kib());
  return done ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "make") return make(args[1], std::stoull(args[2]));
  if (args.size() == 2 && args[0] == "repair") return repair_run(args[1]);
  if (args.size() == 2 && args[0] == "patch") return patch(args[1]);
  std::fprintf(stderr, "usage: header_mend_bench make <work dir> <bytes> | repair|patch <dir>\n");
  return 2;
}
