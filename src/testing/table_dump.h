// A table read back through the engine, whole: its structure and every record's values by
// position, deleted ones included, so a test compares what a rebuild wrote.
#pragma once

#include <string_view>
#include <vector>

#include "platform/table/field_def.h"
#include "platform/table/table_engine.h"
#include "platform/table/value.h"

namespace campofix::test_support {

struct TableDump {
  bool opened = false;
  platform::STRU structure;
  std::vector<std::vector<platform::Value>> records;
};

// Opens `name` (a program path) in a new slot and closes it again afterwards.
TableDump dump_table(platform::TableEngine& tables, std::string_view name);

// Value shorthands for expectations.
platform::Value text(std::string t);
platform::Value number(std::string_view digits);
platform::Value date(std::string yyyymmdd);
platform::Value logical(bool b);

}  // namespace campofix::test_support
