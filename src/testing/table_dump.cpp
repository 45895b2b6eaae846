/*
 * Copies a whole table out through the engine, from the first record to the end, and closes it, so
 * the values can be compared without an open table.
 */
#include "testing/table_dump.h"

namespace campofix::test_support {

TableDump dump_table(platform::TableEngine& tables, std::string_view name) {
  TableDump dump;
  // A failed open returns an empty dump with opened false, and there is nothing to close.
  if (!tables.open(name, true, "DUMP")) return dump;
  dump.opened = true;
  dump.structure = tables.structure();
  const int fields = static_cast<int>(dump.structure.size());
  for (tables.go_top(); !tables.eof(); tables.skip()) {
    std::vector<platform::Value> record;
    // Field positions count from 1, not 0.
    for (int position = 1; position <= fields; ++position) record.push_back(tables.read(position));
    dump.records.push_back(std::move(record));
  }
  tables.close();
  return dump;
}

platform::Value text(std::string t) { return platform::Value::text(std::move(t)); }
platform::Value number(std::string_view digits) {
  return platform::Value::number(platform::Decimal::parse(digits));
}
platform::Value date(std::string yyyymmdd) {
  return platform::Value::date(platform::Date{std::move(yyyymmdd)});
}
platform::Value logical(bool b) { return platform::Value::logical(b); }

}  // namespace campofix::test_support
