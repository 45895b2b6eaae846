// The conversion of one damaged table on the real disk, and the scan of a directory of
// clean tables.
//   rebuild_bench make <work dir> <bytes> [case]
//                                            firma1/GRANDE.DBF: 40 fields, four names twice;
//                                            case "realistic" (the default): a later copy is
//                                            empty or equal to the first, and one record in
//                                            100 has copies that disagree; "worst": they
//                                            disagree in every record
//   rebuild_bench make-memo <work dir> <bytes> <memo bytes>
//                                            the realistic case with OBS twice as memo
//                                            fields, and GRANDE.DBT of about <memo bytes>
//   rebuild_bench make-many <work dir> <tables> <bytes>
//                                            firma1 with that many realistic tables of
//                                            about <bytes> each
//   rebuild_bench convert <work dir> [jobs]  the scan of firma1 (backup, verification,
//                                            rebuild, replacement) with divergencias.csv
//                                            written, on `jobs` threads (default 1), with
//                                            the heap kept as the program keeps it:
//                                            seconds, rows, peak memory
//   rebuild_bench scan <work dir> <tables>   firma2 with that many clean tables, scanned:
//                                            time per table
// Work dirs are relative to the current directory, as the program's company paths are.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/divergence_file.h"
#include "platform/console/console.h"
#include "platform/context.h"
#include "platform/files/host_resources.h"
#include "platform/files/posix_file_system.h"
#include "platform/table/table_engine.h"
#include "platform/time/clock.h"
#include "repair/scan.h"
#include "testing/scripted_terminal.h"

namespace {

using namespace campofix;

struct Field {
  std::string name;  // header bytes
  char type;
  int length;
  int decimals;
  int copy_of = -1;  // a later copy of a name: the index of the first copy
};

// 36 names, four of them (NOME, CIDADE, VALOR, OBS) twice: 40 fields. With `memo`, both
// copies of OBS are memo fields.
std::vector<Field> damaged_fields(bool memo) {
  std::vector<Field> fields{{"CODIGO", 'N', 8, 0},
                            {"NOME", 'C', 40, 0},
                            {"CIDADE", 'C', 25, 0},
                            {"VALOR", 'N', 12, 2},
                            {"NASCIDO", 'D', 8, 0},
                            {"ATIVO", 'L', 1, 0},
                            {"OBS", memo ? 'M' : 'C', memo ? 10 : 30, 0}};
  for (int i = 0; i < 29; ++i) {
    fields.push_back(
        {"CAMPO" + std::to_string(i), i % 3 == 0 ? 'N' : 'C', i % 3 == 0 ? 10 : 12, 0});
  }
  fields.push_back({"nome", 'C', 40, 0, 1});
  fields.push_back({" CIDADE", 'C', 25, 0, 2});
  fields.push_back({std::string("VALOR\0x", 7), 'N', 12, 2, 3});
  fields.push_back({"obs", memo ? 'M' : 'C', memo ? 10 : 30, 0, 6});
  return fields;
}

void put_le(std::string& s, std::size_t at, unsigned value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    s[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::string header(const std::vector<Field>& fields, unsigned count, unsigned record_length) {
  std::string h(32, '\0');
  bool memo = false;
  for (const Field& f : fields) memo = memo || f.type == 'M';
  h[0] = static_cast<char>(memo ? 0x83 : 0x03);
  h[1] = 126;
  h[2] = 1;
  h[3] = 2;
  put_le(h, 4, count, 4);
  put_le(h, 8, static_cast<unsigned>(32 * fields.size() + 33), 2);
  put_le(h, 10, record_length, 2);
  for (const Field& f : fields) {
    std::string d(32, '\0');
    std::memcpy(d.data(), f.name.data(), std::min<std::size_t>(f.name.size(), 11));
    d[11] = f.type;
    d[16] = static_cast<char>(f.length);
    d[17] = static_cast<char>(f.decimals);
    h += d;
  }
  return h + "\r";
}

enum class Case { realistic, worst };

// The first copy is empty in one record of three. In the realistic case a later copy is
// empty in every other record and holds its first copy's value (empty too where that is)
// in the rest, but in one record of 100 its own; in the worst case always its own.
void put_value(std::string& out, const Field& f, unsigned row, std::size_t index,
               Case which = Case::realistic) {
  char text[64];
  const bool own_value = f.copy_of < 0 || which == Case::worst || row % 100 == 0;
  const std::size_t own = own_value ? index : static_cast<std::size_t>(f.copy_of);
  const std::size_t first = f.copy_of < 0 ? index : static_cast<std::size_t>(f.copy_of);
  const bool empty =
      own_value ? f.copy_of < 0 && (row + index) % 3 == 0 : row % 2 == 1 || (row + first) % 3 == 0;
  switch (f.type) {
    case 'N':
      std::snprintf(text, sizeof text, "%*.*f", f.length, f.decimals,
                    empty ? 0.0 : row * 0.25 + static_cast<double>(own));
      break;
    case 'D':
      std::snprintf(text, sizeof text, "%s", empty ? "        " : "20240131");
      break;
    case 'L':
      std::snprintf(text, sizeof text, "%s", empty ? "F" : "T");
      break;
    default:
      std::snprintf(text, sizeof text, "%-*.*s", f.length, f.length,
                    empty ? ""
                          : std::string("V")
                                .append(std::to_string(row))
                                .append("-")
                                .append(std::to_string(own))
                                .c_str());
  }
  out.append(text, static_cast<std::size_t>(f.length));
}

// Memos of `memo_bytes` each, appended block by block: the first copy's memo, which the
// later copy refers to as well (it is empty where the first one is).
class MemoWriter {
 public:
  MemoWriter(const std::string& path, unsigned long long memo_bytes)
      : file_(path, std::ios::binary | std::ios::trunc),
        text_(static_cast<std::size_t>(memo_bytes), 'm') {
    std::string header(512, '\0');
    header[16] = 3;
    file_ << header;
  }
  unsigned append(unsigned row) {
    const unsigned at = next_;
    const std::string number = std::to_string(row);
    std::memcpy(text_.data(), number.data(), std::min(number.size(), text_.size()));
    std::string block = text_ + "\x1A\x1A";
    block.resize((block.size() + 511) / 512 * 512, '\0');
    file_ << block;
    next_ += static_cast<unsigned>(block.size() / 512);
    return at;
  }
  bool close() {
    file_.seekp(0);
    std::string next(4, '\0');
    put_le(next, 0, next_, 4);
    file_ << next;
    file_.close();
    return static_cast<bool>(file_);
  }

 private:
  std::ofstream file_;
  std::string text_;
  unsigned next_ = 1;
};

void put_memo(std::string& out, MemoWriter& memos, const Field& f, unsigned row, std::size_t index,
              unsigned& first_block) {
  char text[16];
  unsigned block = 0;
  if (f.copy_of < 0) {
    block = (row + index) % 3 == 0 ? 0 : memos.append(row);
    first_block = block;
  } else {
    block = first_block != 0 ? first_block : memos.append(row);
  }
  if (block == 0) {
    std::snprintf(text, sizeof text, "%10s", "");
  } else {
    std::snprintf(text, sizeof text, "%10u", block);
  }
  out.append(text, 10);
}

int make(const std::string& work, unsigned long long bytes, unsigned long long memo_total,
         Case which = Case::realistic, const std::string& name = "GRANDE") {
  const bool memo = memo_total > 0;
  const std::vector<Field> fields = damaged_fields(memo);
  unsigned record_length = 1;
  for (const Field& f : fields) record_length += static_cast<unsigned>(f.length);
  const unsigned count = static_cast<unsigned>(bytes / record_length);
  std::filesystem::create_directories(work + "/firma1");
  std::ofstream file(work + "/firma1/" + name + ".DBF", std::ios::binary | std::ios::trunc);
  // One memo of about a record's share, rounded down to whole blocks with its end mark.
  const unsigned long long share = memo ? memo_total / count : 0;
  const unsigned long long memo_bytes = share >= 512 ? share / 512 * 512 - 2 : 510;
  MemoWriter memos(memo ? work + "/firma1/GRANDE.DBT" : "/dev/null", memo_bytes);
  file << header(fields, count, record_length);
  std::string buffer;
  for (unsigned row = 0; row < count; ++row) {
    buffer += row % 17 == 0 ? '*' : ' ';
    unsigned first_block = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].type == 'M') {
        put_memo(buffer, memos, fields[i], row, i, first_block);
      } else {
        put_value(buffer, fields[i], row, i, which);
      }
    }
    if (buffer.size() > (1u << 20)) {
      file << buffer;
      buffer.clear();
    }
  }
  file << buffer << '\x1A';
  const bool memo_written = !memo || memos.close();
  if (name == "GRANDE") {
    std::printf("table of %u records of %u bytes, %u fields%s\n", count, record_length,
                static_cast<unsigned>(fields.size()), memo ? ", a memo file beside it" : "");
  }
  return file && memo_written ? 0 : 1;
}

int make_many(const std::string& work, int tables, unsigned long long bytes) {
  for (int i = 0; i < tables; ++i) {
    if (make(work, bytes, 0, Case::realistic, std::string("T").append(std::to_string(i))) != 0) {
      return 1;
    }
  }
  std::printf("%d tables of about %llu bytes\n", tables, bytes);
  return 0;
}

// Counts errors and lets each fail: a benchmark has nobody to answer an alert.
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

// The run log's lines, for a look when a figure is odd.
class StderrLog final : public platform::LogSink {
 public:
  explicit StderrLog(bool on) : on_(on) {}
  void new_line() override {
    if (on_) std::fputc('\n', stderr);
  }
  void append(std::string_view text) override {
    if (on_) std::fwrite(text.data(), 1, text.size(), stderr);
  }

 private:
  bool on_;
};

double scan_company(const std::string& work, int company, int& errors,
                    std::uint64_t* rows = nullptr, int jobs = 1) {
  if (chdir(work.c_str()) != 0) return -1;
  platform::VirtualClock clock;
  platform::ScriptedTerminal terminal(25, 80, clock);
  platform::CallChain chain;
  platform::Console console(terminal, chain);
  console.out().set_screen_copy(false);
  StderrLog log(std::getenv("REBUILD_BENCH_LOG") != nullptr);
  console.out().attach_log(&log);
  console.out().set_log_copy(true);
  platform::PosixFileSystem fs;
  CountingErrors handler;
  platform::TableEngine tables(fs, handler, clock);
  platform::Context ctx{console, tables, handler, fs, clock, chain, jobs};
  const std::string dir = ".\\firma" + std::to_string(company);
  tables.set_default_directory(dir);
  tables.set_search_path(dir);
  driver::DivergenceFile divergences(fs, handler);
  // Each measured run writes a file of its own (a run continues the one it finds).
  (void)fs.remove(std::string(driver::kDivergenceFileName));
  divergences.set_company(company);
  const auto start = std::chrono::steady_clock::now();
  repair::CHECASTRU(ctx, dir + "\\", &divergences);
  divergences.flush();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  errors = handler.count();
  if (rows != nullptr) *rows = divergences.rows();
  return took.count();
}

long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

int scan(const std::string& work, int tables) {
  std::filesystem::create_directories(work + "/firma2");
  const std::vector<Field> fields{
      {"CODIGO", 'N', 8, 0}, {"NOME", 'C', 40, 0}, {"CIDADE", 'C', 25, 0}};
  std::string bytes = header(fields, 3, 74);
  for (unsigned row = 0; row < 3; ++row) {
    bytes += ' ';
    for (std::size_t i = 0; i < fields.size(); ++i) put_value(bytes, fields[i], row + 1, i);
  }
  bytes += '\x1A';
  for (int i = 0; i < tables; ++i) {
    std::ofstream(work + "/firma2/T" + std::to_string(i) + ".DBF", std::ios::binary) << bytes;
  }
  int errors = 0;
  const double seconds = scan_company(work, 2, errors);
  std::printf("scan of %d clean tables: %.3f s, %.1f us per table, %d errors, peak %ld KiB\n",
              tables, seconds, seconds * 1e6 / tables, errors, peak_kib());
  return errors == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if ((args.size() == 3 || args.size() == 4) && args[0] == "make") {
    const bool worst = args.size() == 4 && args[3] == "worst";
    if (args.size() == 4 && !worst && args[3] != "realistic") return 2;
    return make(args[1], std::stoull(args[2]), 0, worst ? Case::worst : Case::realistic);
  }
  if (args.size() == 4 && args[0] == "make-many") {
    return make_many(args[1], std::stoi(args[2]), std::stoull(args[3]));
  }
  if (args.size() == 4 && args[0] == "make-memo") {
    return make(args[1], std::stoull(args[2]), std::stoull(args[3]));
  }
  if (args.size() == 3 && args[0] == "scan") return scan(args[1], std::stoi(args[2]));
  if ((args.size() == 2 || args.size() == 3) && args[0] == "convert") {
    platform::keep_freed_memory();
    int errors = 0;
    std::uint64_t rows = 0;
    const int jobs = args.size() == 3 ? std::stoi(args[2]) : 1;
    const double seconds = scan_company(args[1], 1, errors, &rows, jobs);
    std::printf("conversion: %.2f s, %d errors, %llu divergencias.csv rows, peak %ld KiB\n",
                seconds, errors, static_cast<unsigned long long>(rows), peak_kib());
    return errors == 0 ? 0 : 1;
  }
  std::fprintf(stderr,
               "usage: rebuild_bench make|make-memo|make-many|convert|scan <work dir> [bytes [memo "
               "bytes|case]|tables [bytes]]\n");
  return 2;
}
