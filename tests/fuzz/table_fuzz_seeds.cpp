// Writes the seed corpus of the fuzz targets into the directory given, in the targets' input
// layout (testing/fuzz_seeds.h).
#include <fstream>
#include <iostream>
#include <string>

#include "testing/fuzz_seeds.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: table_fuzz_seeds DIRECTORY\n";
    return 2;
  }
  for (const campofix::test_support::FuzzSeed& seed : campofix::test_support::fuzz_seed_tables()) {
    std::ofstream out(std::string(argv[1]) + "/" + seed.name, std::ios::binary);
    out << campofix::test_support::fuzz_input(seed.image);
  }
  return 0;
}
