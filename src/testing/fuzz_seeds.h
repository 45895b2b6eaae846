// The seed tables of the fuzz targets: a few well-formed tables (every field type, memos over
// several blocks, a C field over 255, deleted records, duplicated names of every type). The
// targets start from them, and the in-process tests walk the same tables.
#pragma once

#include <string>
#include <vector>

#include "testing/dbf_builder.h"

namespace campofix::test_support {

struct FuzzSeed {
  std::string name;
  DbfImage image;
};

std::vector<FuzzSeed> fuzz_seed_tables();

// A seed in the targets' input layout: a 2-byte little-endian length of the .dbf part, the
// .dbf bytes, then the .dbt bytes.
std::string fuzz_input(const DbfImage& image);

}  // namespace campofix::test_support
