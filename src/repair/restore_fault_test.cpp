// One restore interrupted everywhere it can be: on a disk that fails the n-th mutating call
// with an I/O error (once, and from then on) for every n until the restore gets through, and
// on the power-cut state after each mutating call of a clean restore. After each the company
// still has its table, the rebuild or the original put back, the copy in ok is whole, and
// the rebuild kept beside it is absent or whole; a restore run again then puts the original
// back and leaves no working file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "repair/restore.h"
#include "repair/scan.h"
#include "testing/faulty_file_system.h"
#include "testing/repair_fixture.h"
#include "testing/scripted_errors.h"

namespace campofix::repair {
namespace {

using platform::FaultyFileSystem;
using platform::MemoryFileSystem;

std::string on_disk(const MemoryFileSystem& disk, const std::string& path) {
  auto bytes = disk.contents(path);
  return bytes ? bytes.value() : std::string();
}

RestoreCompany restore(platform::FileSystem& fs) {
  test_support::ScriptedErrors errors;
  test_support::TestContext t({.fs = &fs, .errors = &errors});
  enter_company(t);
  return restore_company(t.ctx, kVdir, {});
}

class RestoreFaultTest : public testing::Test {
 protected:
  RestoreFaultTest() {
    put_table(repaired, "CLIENTES.DBF", image, "CLIENTES.DBT");
    test_support::TestContext t({.fs = &repaired});
    enter_company(t);
    CHECASTRU(t.ctx, kVdir);
    rebuilt = on_disk(repaired, "firma7/CLIENTES.DBF");
  }

  void expect_safe(const MemoryFileSystem& disk, const std::string& when) {
    const std::string table = on_disk(disk, "firma7/CLIENTES.DBF");
    EXPECT_TRUE(table == rebuilt || table == image.dbf) << when << ": the table in place";
    EXPECT_EQ(on_disk(disk, "firma7/ok/CLIENTES.DBF"), image.dbf) << when;
    EXPECT_EQ(on_disk(disk, "firma7/CLIENTES.DBT"), image.dbt) << when;
    const std::string kept = on_disk(disk, "firma7/ok/CLIENTES.DBF.refeita");
    EXPECT_TRUE(kept.empty() || kept == rebuilt) << when << ": the rebuild kept";
    if (table == image.dbf) {
      EXPECT_EQ(kept, rebuilt) << when << ": restored, nothing kept";
    }
  }

  // The restore run again gets through: the original in place, no working file left.
  void expect_restored_again(MemoryFileSystem disk, const std::string& when) {
    (void)restore(disk);
    EXPECT_EQ(on_disk(disk, "firma7/CLIENTES.DBF"), image.dbf) << when << ", restored again";
    EXPECT_EQ(on_disk(disk, "firma7/ok/CLIENTES.DBF.refeita"), rebuilt) << when;
    for (const char* directory : {"firma7", "firma7/ok"}) {
      for (const platform::DirEntry& entry : disk.list(directory).value()) {
        EXPECT_NE(entry.name.rfind("~campofix-", 0), 0u) << when << ": " << entry.name;
      }
    }
  }

  test_support::DbfImage image = clientes().field("OBS", 'M', 10).build();
  MemoryFileSystem repaired;
  std::string rebuilt;
};

TEST_F(RestoreFaultTest, EveryFailingCallLeavesTheCompanyItsTable) {
  ASSERT_NE(rebuilt, image.dbf);
  const platform::Status io(platform::Errc::io, 5);
  for (const auto repeat :
       {FaultyFileSystem::Repeat::once, FaultyFileSystem::Repeat::from_then_on}) {
    for (std::uint64_t call = 1;; ++call) {
      MemoryFileSystem disk = repaired.snapshot();
      FaultyFileSystem faulty(disk);
      faulty.fail_at(call, repeat, io);
      const RestoreCompany done = restore(faulty);
      const std::string when = "I/O error at call " + std::to_string(call) +
                               (repeat == FaultyFileSystem::Repeat::once ? " once" : " on");
      expect_safe(disk, when);
      // What the report says is what happened: put back, or the table left as it was.
      ASSERT_EQ(done.results.size(), 1u) << when;
      const RestoreResult& result = done.results.front();
      EXPECT_EQ(result.restored, on_disk(disk, "firma7/CLIENTES.DBF") == image.dbf) << when;
      expect_restored_again(disk.snapshot(), when);
      if (faulty.faults_injected() == 0) break;
      ASSERT_LT(call, 1000u);
    }
  }
}

TEST_F(RestoreFaultTest, APowerCutAfterAnyCallLeavesTheCompanyItsTable) {
  MemoryFileSystem disk = repaired.snapshot();
  std::vector<MemoryFileSystem> cuts;
  disk.set_after_mutation([&] { cuts.push_back(disk.durable_snapshot()); });
  ASSERT_TRUE(restore(disk).results.front().restored);
  ASSERT_GT(cuts.size(), 10u);
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    const std::string when = "power cut after call " + std::to_string(i + 1);
    expect_safe(cuts[i], when);
    expect_restored_again(cuts[i].snapshot(), when);
  }
}

}  // namespace
}  // namespace campofix::repair
