// The table engine against the clock, on the real disk. Names are table files in the
// working directory.
//   table_bench generate NAME MEGABYTES [memo]   a table of ~40 fields of every type
//   table_bench read NAME                         every field of every record decoded
//                                                 into a Value (one reused per field)
//   table_bench copy FROM TO                      record by record into a new table of the
//                                                 same structure, the way the rebuild
//                                                 copies (a record read whole, then
//                                                 written whole; stored bytes where the
//                                                 definitions are equal)
// Each run prints one line: what, records, bytes, seconds, MB/s, peak resident KiB.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/posix_file_system.h"
#include "platform/table/table_engine.h"

namespace {

using namespace campofix::platform;

class Fail final : public ErrorHandler {
 public:
  Choice handle(const EngineError& error) override {
    std::cerr << error.message() << ' ' << error.os_line() << '\n';
    failed = true;
    return Choice::use_default;
  }
  bool failed = false;
};

STRU bench_structure(bool memo) {
  STRU s;
  const int c_widths[] = {10, 40, 20, 300, 1, 8, 60, 30, 15, 12, 25, 50};
  for (int i = 0; i < 12; ++i) s.push_back({"TEXTO" + std::to_string(i), "C", c_widths[i], 0});
  for (int i = 0; i < 12; ++i) s.push_back({"VALOR" + std::to_string(i), "N", 6 + i, i % 5});
  for (int i = 0; i < 6; ++i) s.push_back({"DATA" + std::to_string(i), "D", 8, 0});
  for (int i = 0; i < 6; ++i) s.push_back({"ATIVO" + std::to_string(i), "L", 1, 0});
  for (int i = 0; i < 4; ++i) s.push_back({"CODIGO" + std::to_string(i), "N", 10, 0});
  if (memo) s.push_back({"OBS", "M", 10, 0});
  return s;
}

long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

void report(const char* what, std::uint64_t records, std::uint64_t bytes,
            std::chrono::steady_clock::time_point start) {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%s records=%llu bytes=%llu seconds=%.3f mb_per_s=%.1f peak_kib=%ld\n", what,
              static_cast<unsigned long long>(records), static_cast<unsigned long long>(bytes),
              seconds, static_cast<double>(bytes) / 1e6 / seconds, peak_kib());
}

std::uint64_t record_length(const STRU& s) {
  std::uint64_t n = 1;
  for (const FIELD_DEF& f : s) n += static_cast<std::uint64_t>(f.length);
  return n;
}

int generate(TableEngine& engine, const std::string& name, std::uint64_t megabytes, bool memo) {
  const STRU s = bench_structure(memo);
  if (!engine.create(name, s) || !engine.open(name, false, "GEN")) return 1;
  const std::uint64_t records = megabytes * 1000000 / record_length(s);
  const auto start = std::chrono::steady_clock::now();
  for (std::uint64_t r = 0; r < records; ++r) {
    engine.append();
    const std::string n = std::to_string(r);
    for (int i = 0; i < 12; ++i) engine.write(i + 1, Value::text("texto " + n));
    for (int i = 0; i < 12; ++i) {
      engine.write(13 + i,
                   Value::number(Decimal::parse(n.substr(0, 3) + "." + n.substr(n.size() - 1))));
    }
    for (int i = 0; i < 6; ++i) engine.write(25 + i, Value::date({r % 7 == 0 ? "" : "20261222"}));
    for (int i = 0; i < 6; ++i) engine.write(31 + i, Value::logical((r + i) % 2 == 0));
    for (int i = 0; i < 4; ++i) engine.write(37 + i, Value::number(Decimal::parse(n)));
    if (memo && r % 4 == 0)
      engine.write(41, Value::text("memo do registro " + n + std::string(300, '.')));
  }
  engine.close();
  report("generate", records, records * record_length(s), start);
  return 0;
}

int read_all(TableEngine& engine, const std::string& name) {
  if (!engine.open(name, false, "SRC")) return 1;
  const int fields = static_cast<int>(engine.structure().size());
  std::vector<Value> values(static_cast<std::size_t>(fields));
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t records = 0;
  std::uint64_t non_empty = 0;
  for (engine.go_top(); !engine.eof(); engine.skip(), ++records) {
    for (int i = 1; i <= fields; ++i) {
      Value& value = values[static_cast<std::size_t>(i - 1)];
      engine.read_into(i, value);
      non_empty += value.is_empty() ? 0 : 1;
    }
  }
  report("read", records, records * record_length(engine.structure()), start);
  std::printf("non_empty_values=%llu\n", static_cast<unsigned long long>(non_empty));
  return 0;
}

// Equal structures: every field but a memo goes as its stored bytes; a memo pointer names
// a block of the source's memo file, so a memo goes as its text.
int copy(TableEngine& engine, const std::string& from, const std::string& to) {
  if (!engine.open(from, true, "SRC")) return 1;
  const int source = engine.current_slot();
  const STRU s = engine.structure();
  if (!engine.create(to, s) || !engine.open(to, true, "DST")) return 1;
  const int target = engine.current_slot();
  const std::size_t fields = s.size();
  const auto start = std::chrono::steady_clock::now();
  std::uint64_t records = 0;
  std::vector<std::string_view> bytes(fields);
  std::vector<Value> memos(fields);
  std::vector<bool> memo(fields);
  for (std::size_t i = 0; i < fields; ++i) memo[i] = s[i].type == "M";
  engine.select_slot(source);
  for (engine.go_top(); !engine.eof(); engine.skip(), ++records) {
    for (std::size_t i = 0; i < fields; ++i) {
      const int position = static_cast<int>(i + 1);
      if (memo[i]) {
        engine.read_into(position, memos[i]);
      } else {
        bytes[i] = engine.read_raw(position);
      }
    }
    engine.select_slot(target);
    engine.append();
    for (std::size_t i = 0; i < fields; ++i) {
      const int position = static_cast<int>(i + 1);
      if (memo[i]) {
        engine.write(position, memos[i]);
      } else {
        engine.write_raw(position, bytes[i]);
      }
    }
    engine.select_slot(source);
  }
  engine.close_all();
  report("copy", records, records * record_length(s), start);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  PosixFileSystem fs;
  Fail errors;
  RealClock clock;
  TableEngine engine(fs, errors, clock);
  int rc = 2;
  if (mode == "generate" && argc >= 4) {
    rc =
        generate(engine, argv[2], std::stoull(argv[3]), argc > 4 && std::string(argv[4]) == "memo");
  } else if (mode == "read" && argc == 3) {
    rc = read_all(engine, argv[2]);
  } else if (mode == "copy" && argc == 4) {
    rc = copy(engine, argv[2], argv[3]);
  } else {
    std::cerr << "usage: table_bench generate NAME MB [memo] | read NAME | copy FROM TO\n";
  }
  return rc != 0 || errors.failed ? 1 : 0;
}
