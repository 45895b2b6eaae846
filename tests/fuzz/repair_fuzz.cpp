// libFuzzer target: the repair of one table in a company directory on the memory file
// system, from arbitrary table and memo bytes, every alert answered with Default. Input: a
// 2-byte little-endian length of the .dbf part, the .dbf bytes, then the .dbt bytes. An
// input of odd length is repaired as the unattended repair does, its header's count and
// tail mended; for those the count, the lengths and the tail are also mutated on purpose
// from the input's last byte.
//
// Before the repair of an even input the company is checked as --check does, and the repair
// must then do with the table what the check said (rebuild it, refuse it for the reason
// given, leave it).
// After each input: the backup, when there is one, equals the original byte for byte; the
// table in place is the original byte for byte, or a table the engine opens without an
// alert, with one field per name and, record for record, the original's deletion marks and
// merged values (where the chosen copy has the kept field's definition; the other values
// are the ones divergencias.csv tells of), beside the original memo file; no temporary file
// is left. A table whose count and tail were mended holds every whole record of the
// original, in order, and the bytes cut after them are those of the rows it was given. The
// unattended repair changes the memo file only where its next free block is inside the blocks
// in use or past its end, and then only in bytes 0-3, which name the block after its end.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/call_chain.h"
#include "platform/console/console.h"
#include "platform/context.h"
#include "platform/table/table_engine.h"
#include "platform/time/clock.h"
#include "repair/memo_mend.h"
#include "repair/scan.h"
#include "testing/memory_file_system.h"
#include "testing/repair_verdict.h"
#include "testing/scripted_terminal.h"

namespace {

using namespace campofix::platform;

class TakeDefault final : public ErrorHandler {
 public:
  Choice handle(const EngineError&) override {
    ++alerts;
    return Choice::use_default;
  }
  int alerts = 0;
};

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "repair_fuzz: %s\n", what);
  std::abort();
}

std::string contents(const MemoryFileSystem& fs, const std::string& path) {
  auto bytes = fs.contents(path);
  return bytes ? *bytes : std::string();
}

bool exists(MemoryFileSystem& fs, const std::string& path) {
  return fs.kind(path) == FileKind::file;
}

// One record of a table: its deletion mark and every field's value.
struct Record {
  bool deleted = false;
  std::vector<Value> values;
};

struct Table {
  bool opened = false;
  STRU structure;
  std::vector<Record> records;
  SizeFit fit;
};

// With `whole`, every whole record, whatever the header's count.
Table read_table(MemoryFileSystem& fs, const std::string& name, TakeDefault& errors,
                 bool whole = false) {
  VirtualClock clock({2026, 12, 22});
  TableEngine engine(fs, errors, clock);
  Table table;
  if (!engine.open(name, false)) return table;
  table.opened = true;
  table.structure = engine.structure();
  table.fit = engine.size_fit();
  if (whole) engine.read_whole_records();
  for (engine.go_top(); !engine.eof(); engine.skip()) {
    Record record;
    record.deleted = engine.deleted();
    for (std::size_t i = 1; i <= table.structure.size(); ++i) {
      record.values.push_back(engine.read(static_cast<int>(i)));
    }
    table.records.push_back(std::move(record));
  }
  return table;
}

bool same_value(const Value& a, const Value& b) {
  if (a.kind() == Value::Kind::text && b.kind() == Value::Kind::text) {
    std::string x = a.as_text(), y = b.as_text();
    while (!x.empty() && x.back() == ' ') x.pop_back();
    while (!y.empty() && y.back() == ' ') y.pop_back();
    return x == y;
  }
  return a == b;
}

void check_rebuilt(MemoryFileSystem& fs, const Table& original) {
  TakeDefault errors;
  const Table rebuilt = read_table(fs, "firma7\\T.DBF", errors);
  require(rebuilt.opened && errors.alerts == 0, "the rebuilt table opens with an alert");
  std::set<std::string> names;
  for (const FIELD_DEF& field : rebuilt.structure) names.insert(field.name);
  require(names.size() == rebuilt.structure.size(), "the rebuilt table repeats a name");
  require(rebuilt.records.size() == original.records.size(), "records lost or added");
  for (std::size_t r = 0; r < rebuilt.records.size(); ++r) {
    const Record& before = original.records[r];
    const Record& after = rebuilt.records[r];
    require(before.deleted == after.deleted, "a deletion mark changed");
    for (std::size_t f = 0; f < rebuilt.structure.size(); ++f) {
      const FIELD_DEF& kept = rebuilt.structure[f];
      std::size_t chosen = original.structure.size();
      std::size_t first = chosen;
      for (std::size_t i = 0; i < original.structure.size(); ++i) {
        if (original.structure[i].name != kept.name) continue;
        if (first == original.structure.size()) first = i;
        if (chosen == original.structure.size() && !before.values[i].is_empty()) chosen = i;
      }
      require(first < original.structure.size(), "a field of no original name");
      require(original.structure[first] == kept, "the kept field is not the first copy");
      if (chosen == original.structure.size()) chosen = first;
      if (!(original.structure[chosen] == kept)) continue;  // cut, rounded, refused: on record
      require(same_value(before.values[chosen], after.values[f]), "a merged value differs");
    }
  }
}

// The bytes cut from a mended table, as its rows give them.
class CutRows final : public campofix::repair::DivergenceSink {
 public:
  void begin_table() override { start_ = cut.size(); }
  void add(const campofix::repair::Divergence& d) override {
    if (d.reason == campofix::repair::DivergenceReason::incomplete) cut += d.dropped;
  }
  void abandon_table() override { cut.resize(start_); }
  std::string cut;

 private:
  std::size_t start_ = 0;
};

// A count, a length or a tail of another size, chosen by `how`.
void mutate_header(std::string& dbf, std::uint8_t how) {
  if (dbf.size() < 12) return;
  switch (how % 6) {
    case 0:
      dbf[4] = static_cast<char>(dbf[4] + 1 + how / 6 % 3);
      break;
    case 1:
      dbf[4] = static_cast<char>(dbf[4] - 1);
      break;
    case 2:
      dbf[8] = static_cast<char>(dbf[8] + (how & 0x40 ? 1 : -1));
      break;
    case 3:
      dbf.pop_back();
      break;
    case 4:
      dbf += std::string(1 + how / 6 % 7, static_cast<char>(how));
      break;
    default:
      dbf[10] = static_cast<char>(dbf[10] + 1);
      break;
  }
}

// The unattended repair of company 7, its headers mended, the bytes it cut into `rows`.
void repair_mending(MemoryFileSystem& fs, CutRows& rows) {
  VirtualClock clock({2026, 12, 22});
  ScriptedTerminal terminal(25, 80, clock);
  CallChain chain;
  Console console(terminal, chain);
  console.out().set_screen_copy(false);
  TakeDefault errors;
  TableEngine tables(fs, errors, clock);
  tables.set_default_directory(".\\firma7");
  tables.set_search_path(".\\firma7");
  Context context{console, tables, errors, fs, clock, chain};
  campofix::repair::CHECASTRU(context, ".\\firma7\\", &rows, nullptr, true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t dbf_size = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
  const char* bytes = reinterpret_cast<const char*>(data) + 2;
  const bool mend = size % 2 == 1;
  std::string dbf(bytes, dbf_size);
  if (mend) mutate_header(dbf, data[size - 1]);
  const std::string dbt(bytes + dbf_size, size - 2 - dbf_size);

  MemoryFileSystem fs;
  fs.add_file("firma7/T.DBF", dbf);
  fs.add_file("firma7/T.DBT", dbt);
  Table original;
  {
    MemoryFileSystem copy = fs.snapshot();
    TakeDefault errors;
    original = read_table(copy, "firma7\\T.DBF", errors);
    // A mended table is made from every whole record the original holds.
    if (mend && original.opened && original.fit.repairable()) {
      TakeDefault again;
      original = read_table(copy, "firma7\\T.DBF", again, true);
    }
  }

  CutRows rows;
  if (mend) {
    repair_mending(fs, rows);
  } else {
    const campofix::test_support::CheckThenRepair run =
        campofix::test_support::check_then_repair(fs, "T.DBF");
    if (!run.agrees()) {
      std::fprintf(stderr,
                   "repair_fuzz: check verdict %d, the repair did %d\n%s\n"
                   "with --repair: check verdict %d, the repair did %d\n%s\n",
                   static_cast<int>(run.need), static_cast<int>(run.did), run.log.c_str(),
                   static_cast<int>(run.mending_need), static_cast<int>(run.mending_did),
                   run.mending_log.c_str());
    }
    require(run.agrees(), "the repair did not do what the check said");
    require((run.did == campofix::test_support::RepairDid::rebuilt) ==
                (contents(fs, "firma7/T.DBF") != dbf),
            "the table in place is not what the run log says");
  }

  if (exists(fs, "firma7/ok/T.DBF")) {
    require(contents(fs, "firma7/ok/T.DBF") == dbf, "the backup differs from the original");
  }
  if (exists(fs, "firma7/ok/T.DBT")) {
    require(contents(fs, "firma7/ok/T.DBT") == dbt, "the backup memo differs");
  }
  if (const std::string memo = contents(fs, "firma7/T.DBT"); memo != dbt) {
    require(mend && original.opened &&
                (original.fit.shows(DamageKind::memo_next_free_in_use) ||
                 original.fit.shows(DamageKind::memo_next_free_past_end)),
            "the memo file changed");
    std::string mended = dbt;
    if (mended.size() < 4) mended.resize(4, '\0');
    const std::uint64_t next_free = campofix::repair::mended_next_free(dbt.size());
    for (std::size_t i = 0; i < 4; ++i) mended[i] = static_cast<char>(next_free >> (8 * i));
    require(memo == mended, "the memo file is not its next free block's mend");
  }
  if (contents(fs, "firma7/T.DBF") != dbf) {
    require(original.opened, "a table that never opened was replaced");
    check_rebuilt(fs, original);
    const SizeFit& fit = original.fit;
    if (mend && fit.repairable()) {
      // After the whole records: the end byte, when there is one, then what was cut.
      const std::string cut = dbf.substr(dbf.size() - static_cast<std::size_t>(fit.left_over));
      require(rows.cut == cut, "the rows do not hold the bytes cut");
    }
  } else {
    require(rows.cut.empty(), "rows of bytes cut from a table left in place");
  }
  for (const char* directory : {"firma7", "firma7/ok"}) {
    auto entries = fs.list(directory);
    if (!entries) continue;
    for (const DirEntry& entry : *entries) {
      require(entry.name.rfind("~campofix-", 0) != 0, "a temporary file is left");
    }
  }
  return 0;
}
