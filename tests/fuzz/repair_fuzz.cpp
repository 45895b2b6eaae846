// libFuzzer target: the repair of one table in a company directory on the memory file
// system, from arbitrary table and memo bytes, every alert answered with Default. Input: a
// 2-byte little-endian length of the .dbf part, the .dbf bytes, then the .dbt bytes.
//
// Before the repair the company is checked as --check does, and the repair must then do with
// the table what the check said (rebuild it, refuse it for the reason given, leave it).
// After each input: the backup, when there is one, equals the original byte for byte; the
// table in place is the original byte for byte, or a table the engine opens without an
// alert, with one field per name and, record for record, the original's deletion marks and
// merged values (where the chosen copy has the kept field's definition; the other values
// are the ones divergencias.csv tells of), beside the original memo file; no temporary file
// is left.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/table/table_engine.h"
#include "platform/time/clock.h"
#include "testing/memory_file_system.h"
#include "testing/repair_verdict.h"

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
};

Table read_table(MemoryFileSystem& fs, const std::string& name, TakeDefault& errors) {
  VirtualClock clock({2026, 12, 22});
  TableEngine engine(fs, errors, clock);
  Table table;
  if (!engine.open(name, false)) return table;
  table.opened = true;
  table.structure = engine.structure();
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t dbf_size = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
  const char* bytes = reinterpret_cast<const char*>(data) + 2;
  const std::string dbf(bytes, dbf_size);
  const std::string dbt(bytes + dbf_size, size - 2 - dbf_size);

  MemoryFileSystem fs;
  fs.add_file("firma7/T.DBF", dbf);
  fs.add_file("firma7/T.DBT", dbt);
  Table original;
  {
    MemoryFileSystem copy = fs.snapshot();
    TakeDefault errors;
    original = read_table(copy, "firma7\\T.DBF", errors);
  }

  const campofix::test_support::CheckThenRepair run =
      campofix::test_support::check_then_repair(fs, "T.DBF");
  if (!run.agrees()) {
    std::fprintf(stderr, "repair_fuzz: check verdict %d, the repair did %d\n%s\n",
                 static_cast<int>(run.need), static_cast<int>(run.did), run.log.c_str());
  }
  require(run.agrees(), "the repair did not do what the check said");
  require((run.did == campofix::test_support::RepairDid::rebuilt) ==
              (contents(fs, "firma7/T.DBF") != dbf),
          "the table in place is not what the run log says");

  if (exists(fs, "firma7/ok/T.DBF")) {
    require(contents(fs, "firma7/ok/T.DBF") == dbf, "the backup differs from the original");
  }
  if (exists(fs, "firma7/ok/T.DBT")) {
    require(contents(fs, "firma7/ok/T.DBT") == dbt, "the backup memo differs");
  }
  require(contents(fs, "firma7/T.DBT") == dbt, "the memo file changed");
  if (contents(fs, "firma7/T.DBF") != dbf) {
    require(original.opened, "a table that never opened was replaced");
    check_rebuilt(fs, original);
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
