// Writes the seed corpus of the fuzz targets into the directory given: a few well-formed
// tables (every field type, memos over several blocks, a C field over 255, deleted records,
// duplicated names of every type) in the targets' input layout.
#include <fstream>
#include <iostream>
#include <string>

#include "testing/dbf_builder.h"

namespace {

void write_seed(const std::string& path, const campofix::test_support::DbfImage& image) {
  std::ofstream out(path, std::ios::binary);
  const std::size_t n = image.dbf.size();
  out.put(static_cast<char>(n & 0xFF));
  out.put(static_cast<char>((n >> 8) & 0xFF));
  out << image.dbf << image.dbt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: table_fuzz_seeds DIRECTORY\n";
    return 2;
  }
  using campofix::test_support::DbfBuilder;
  const std::string dir = argv[1];
  write_seed(dir + "/every_type", campofix::test_support::every_type_sample());
  write_seed(dir + "/wide_char", DbfBuilder()
                                     .field("TEXTO", 'C', 300)
                                     .field("nome", 'C', 3)
                                     .field("NOME", 'C', 3)
                                     .record({"x", "a", "b"})
                                     .without_end_mark()
                                     .build());
  write_seed(dir + "/float", DbfBuilder().field("F", 'F', 20, 5).record({"-1.5"}).build());
  write_seed(dir + "/duplicated",
             DbfBuilder()
                 .field("NOME", 'C', 4)
                 .field("OBS", 'M', 10)
                 .field("nome", 'C', 8)
                 .field("VALOR", 'N', 6, 1)
                 .field(" OBS", 'M', 10)
                 .field("VALOR", 'N', 8, 3)
                 .field("OBS", 'C', 5)
                 .field("DATA", 'D', 8)
                 .field("DATA", 'L', 1)
                 .record({"", "", "abcdefgh", "0", "memo two", "1.125"})
                 .record({"ab", "memo", "cd", "2.5", "", "3", "x", "", "T"}, true)
                 .record({"", "", "", "", "", "123456.5", "", "20260102"})
                 .build());
  return 0;
}
