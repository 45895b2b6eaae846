/*
 * Walks a file system depth first from "." and copies what it finds into a single map. file_tree
 * owns that map, and the recursive collect fills it through a reference, checking each step with a
 * fatal gtest assertion.
 */
#include "testing/file_tree.h"

#include <gtest/gtest.h>

namespace campofix::test_support {
namespace {

// Returns void because ASSERT_TRUE needs it. A failed assertion leaves only the current call, so
// the callers carry on and the map may be partial.
void collect(platform::FileSystem& fs, const std::string& directory, Directories directories,
             std::map<std::string, std::string>& files) {
  auto entries = fs.list(directory);
  ASSERT_TRUE(entries) << directory;
  for (const platform::DirEntry& entry : entries.value()) {
    // Entries of the root keep their bare name, so "a" inside "d" becomes "d/a", never "./d/a".
    const std::string path = directory == "." ? entry.name : directory + "/" + entry.name;
    if (entry.kind == platform::FileKind::directory) {
      if (directories == Directories::listed) files[path + "/"] = "";
      collect(fs, path, directories, files);
      continue;
    }
    auto file = fs.open(path, platform::OpenMode::read_shared);
    ASSERT_TRUE(file) << path;
    std::string bytes(static_cast<std::size_t>(file.value()->size().value()), '\0');
    ASSERT_TRUE(file.value()->read_at(0, bytes.data(), bytes.size())) << path;
    files[path] = bytes;
  }
}

}  // namespace

std::map<std::string, std::string> file_tree(platform::FileSystem& fs, Directories directories) {
  std::map<std::string, std::string> files;
  collect(fs, ".", directories, files);
  return files;
}

}  // namespace campofix::test_support
