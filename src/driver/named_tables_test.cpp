// A table named by path in a backup directory is a backup copy, refused before any look,
// whatever the spelling of its path: the directory is one by the name the file system gives
// it, in any letter case. The way back from a repair is never itself repaired.
#include "driver/named_tables.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "platform/program_exit.h"
#include "testing/case_names.h"
#include "testing/memory_file_system.h"
#include "testing/worked_example.h"

namespace campofix::driver {
namespace {

struct Spelling {
  const char* what;
  const char* path;
  bool backup_copy;
};

void PrintTo(const Spelling& spelling, std::ostream* out) { *out << spelling.what; }

const Spelling kSpellings[] = {
    {"AsTheRepairMadeIt", "firma1/ok/CLIENTES.DBF", true},
    {"InCapitals", "firma2/OK/CLIENTES.DBF", true},
    {"InMixedLetters", "firma3/Ok/CLIENTES.DBF", true},
    {"WithADotAfter", "firma1/ok/./CLIENTES.DBF", true},
    {"UpAndBackIn", "firma1/ok/../ok/CLIENTES.DBF", true},
    {"ThroughALink", "copias/CLIENTES.DBF", true},
    {"TheTableItself", "firma1/CLIENTES.DBF", false},
    {"ANameThatOnlyStartsSo", "firma1/okay/CLIENTES.DBF", false},
};

class NamedBackupCopyTest : public testing::TestWithParam<Spelling> {
 protected:
  NamedBackupCopyTest() {
    const std::string table =
        test_support::worked_example_fields().record({"1", "ANA"}).build().dbf;
    for (const char* directory : {"firma1", "firma1/ok", "firma2/OK", "firma3/Ok", "firma1/okay"}) {
      disk_.add_file(std::string(directory) + "/CLIENTES.DBF", table);
    }
    disk_.add_link("copias", "firma1/ok");
  }

  platform::MemoryFileSystem disk_;
};

TEST_P(NamedBackupCopyTest, IsRefusedByWhatTheDirectoryIs) {
  const NamedTables sorted = sort_named_tables(disk_, {GetParam().path});
  if (GetParam().backup_copy) {
    ASSERT_EQ(sorted.refused.size(), 1u);
    EXPECT_EQ(sorted.refused.front().why, NamedRefusal::backup_copy);
    EXPECT_TRUE(sorted.directories.empty());
  } else {
    EXPECT_TRUE(sorted.refused.empty());
    ASSERT_EQ(sorted.directories.size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Spellings, NamedBackupCopyTest, testing::ValuesIn(kSpellings),
                         [](const auto& c) {
                           return test_support::case_name(c.index, c.param.what);
                         });

// The repair of such a path touches nothing: no copy of the copy, no ok inside ok.
TEST(NamedBackupCopyRepairTest, LeavesTheCopyAndItsDirectoryAsTheyWere) {
  platform::MemoryFileSystem disk;
  const std::string copy = test_support::worked_example_fields().record({"1", "ANA"}).build().dbf;
  disk.add_file("firma1/ok/CLIENTES.DBF", copy);
  disk.add_link("copias", "firma1/ok");
  platform::VirtualClock clock;
  for (const char* path : {"firma1/ok/./CLIENTES.DBF", "copias/CLIENTES.DBF"}) {
    std::vector<const char*> words = {"campofix", "--repair", "--yes", path};
    std::ostringstream out, err;
    const int status = run_command(parse_options(static_cast<int>(words.size()), words.data()),
                                   disk, clock, out, err, {});
    EXPECT_EQ(status, platform::exit_status::kLeftDamaged) << path << ": " << out.str();
    EXPECT_NE(out.str().find(std::string(path) + ": é uma cópia em ok, recusada\n"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(disk.contents("firma1/ok/CLIENTES.DBF").value(), copy);
    EXPECT_EQ(disk.kind("firma1/ok/ok"), platform::FileKind::none);
  }
}

}  // namespace
}  // namespace campofix::driver
