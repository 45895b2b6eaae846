/*
 * Builds a fixed list of named tables with DbfBuilder, and flattens a table into the single byte
 * string that a fuzz target takes. fuzz_input works on one image at a time, so a caller walks the
 * list and converts each seed.
 */
#include "testing/fuzz_seeds.h"

namespace campofix::test_support {

std::vector<FuzzSeed> fuzz_seed_tables() {
  std::vector<FuzzSeed> seeds;
  seeds.push_back({"every_type", every_type_sample()});
  seeds.push_back({"wide_char", DbfBuilder()
                                    .field("TEXTO", 'C', 300)
                                    .field("nome", 'C', 3)
                                    .field("NOME", 'C', 3)
                                    .record({"x", "a", "b"})
                                    .without_end_mark()
                                    .build()});
  seeds.push_back({"float", DbfBuilder().field("F", 'F', 20, 5).record({"-1.5"}).build()});
  // Names repeat exactly, in another case and behind a leading space, with differing types and
  // widths. The records give 6, 9 and 8 values for the 9 fields, and the second is the one passed
  // with true.
  seeds.push_back(
      {"duplicated", DbfBuilder()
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
                         .build()});
  return seeds;
}

std::string fuzz_input(const DbfImage& image) {
  const std::size_t n = image.dbf.size();
  std::string out;
  // Low byte first: 600 bytes (0x0258) give 0x58, then 0x02. Two bytes count to 65535, so the
  // table must be no longer than that.
  out += static_cast<char>(n & 0xFF);
  out += static_cast<char>((n >> 8) & 0xFF);
  return out + image.dbf + image.dbt;
}

}  // namespace campofix::test_support
