// What the scan and rebuild tests share: company 7 on an in-memory disk, set up as the
// company loop leaves it (default directory and search path .\firma7, lines to the log
// only), and the worked example's damaged table.
#pragma once

#include <string>
#include <vector>

#include "testing/dbf_builder.h"
#include "testing/test_context.h"
#include "testing/worked_example.h"

namespace campofix::repair {

inline constexpr const char* kVdir = ".\\firma7\\";
inline constexpr const char* kCompany = "firma7";

inline void enter_company(test_support::TestContext& t) {
  t.log_lines_only();
  t.tables.set_default_directory(".\\firma7");
  t.tables.set_search_path(".\\firma7");
}

inline void put_table(platform::MemoryFileSystem& disk, const std::string& name,
                      const test_support::DbfImage& image, const std::string& memo_name = {}) {
  disk.add_file(std::string(kCompany) + "/" + name, image.dbf);
  if (!memo_name.empty()) disk.add_file(std::string(kCompany) + "/" + memo_name, image.dbt);
}

inline void put_table(test_support::TestContext& t, const std::string& name,
                      const test_support::DbfImage& image, const std::string& memo_name = {}) {
  put_table(t.memory, name, image, memo_name);
}

// The worked example's damaged table.
inline test_support::DbfBuilder clientes() { return test_support::worked_example_fields(); }

inline test_support::DbfBuilder clean_table() {
  test_support::DbfBuilder b;
  b.field("A", 'C', 5).field("B", 'N', 4).record({"x", "1"});
  return b;
}

}  // namespace campofix::repair
