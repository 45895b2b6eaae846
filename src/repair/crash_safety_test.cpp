// One conversion interrupted everywhere it can be: on a disk that fails the n-th mutating
// call (once, and from then on) for every n until the conversion gets through, and on the
// power-cut state after each mutating call of a clean conversion. After each, the table in
// place is the original byte for byte or the complete rebuild, and the backup copy is
// absent only while the original is in place, else whole. After the next scan the memo in
// place matches its table too, and no temporary file is left. Each with one thread, and with
// the backup copies taken beside the rebuild (jobs 2), where the calls of the two interleave.
#include <gtest/gtest.h>

#include <vector>

#include "platform/program_exit.h"
#include "repair/scan.h"
#include "testing/case_names.h"
#include "testing/faulty_file_system.h"
#include "testing/repair_fixture.h"
#include "testing/scripted_errors.h"

namespace campofix::repair {
namespace {

using platform::FaultyFileSystem;
using platform::MemoryFileSystem;

test_support::DbfImage damaged() {
  test_support::DbfBuilder b;
  b.field("CODIGO", 'N', 4).field("NOME", 'C', 8).field("OBS", 'M', 10).field("nome", 'C', 12);
  b.field("obs", 'M', 10);
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    b.record({n, i % 2 ? "" : "N" + n, i % 3 ? "" : std::string(300 + i, 'a'), "M" + n,
              "second memo " + n + std::string(700, 'b')},
             i % 5 == 0);
  }
  return b.build();
}

std::string on_disk(const MemoryFileSystem& disk, const std::string& path) {
  auto bytes = disk.contents(path);
  return bytes ? bytes.value() : std::string();
}

struct Pair {
  std::string dbf;
  std::string dbt;
  bool operator==(const Pair&) const = default;
};

Pair in_place(const MemoryFileSystem& disk) {
  return {on_disk(disk, "firma7/CLIENTES.DBF"), on_disk(disk, "firma7/CLIENTES.DBT")};
}
Pair in_backup(const MemoryFileSystem& disk) {
  return {on_disk(disk, "firma7/ok/CLIENTES.DBF"), on_disk(disk, "firma7/ok/CLIENTES.DBT")};
}

// The jobs of a conversion, as --jobs gives them.
std::string jobs_name(const testing::TestParamInfo<int>& info) {
  return test_support::case_name(info.index, "jobs", info.param);
}

class CrashSafetyTest : public testing::TestWithParam<int> {
 public:
  // One scan of company 7 on `disk` (through `faulty` when given) with `jobs`; a Quit ends it.
  static void convert(MemoryFileSystem& disk, FaultyFileSystem* faulty, int jobs) {
    test_support::ScriptedErrors errors;
    platform::FileSystem& fs = faulty ? static_cast<platform::FileSystem&>(*faulty) : disk;
    test_support::TestContext t({.fs = &fs, .errors = &errors});
    t.ctx.jobs = jobs;
    enter_company(t);
    try {
      CHECASTRU(t.ctx, kVdir);
    } catch (const platform::ProgramExit&) {
    }
  }

 protected:
  CrashSafetyTest() {
    put_table(start, "CLIENTES.DBF", image, "CLIENTES.DBT");
    MemoryFileSystem disk = start.snapshot();
    convert(disk, nullptr, 1);
    rebuilt = in_place(disk);
    EXPECT_EQ(rebuilt.dbt, image.dbt);  // the memo file stays as it is
  }

  // A backup name always means a whole backup; the memo in place is always the original's.
  void expect_safe(MemoryFileSystem& disk, const std::string& when) {
    const Pair table = in_place(disk);
    const Pair backup = in_backup(disk);
    const Pair original{image.dbf, image.dbt};
    if (table.dbf == rebuilt.dbf) {
      EXPECT_EQ(table, rebuilt) << when;
      EXPECT_EQ(backup, original) << when;
    } else {
      EXPECT_EQ(table, original) << when;
    }
    if (!backup.dbf.empty()) {
      EXPECT_EQ(backup, original) << when;
    }
    auto names = disk.list("firma7");
    ASSERT_TRUE(names);
    for (const auto& entry : names.value()) {
      EXPECT_TRUE(entry.name == "CLIENTES.DBF" || entry.name == "CLIENTES.DBT" ||
                  entry.name == "ok" || entry.name.rfind("~campofix-", 0) == 0)
          << when << ": " << entry.name;
    }
  }

  void expect_clean_after_next_scan(MemoryFileSystem disk, const std::string& when) {
    convert(disk, nullptr, GetParam());
    expect_safe(disk, when + ", next scan");
    EXPECT_TRUE(in_place(disk) == rebuilt || in_place(disk) == (Pair{image.dbf, image.dbt}))
        << when;
    for (const char* dir : {"firma7", "firma7/ok"}) {
      auto names = disk.list(dir);
      ASSERT_TRUE(names);
      for (const auto& entry : names.value()) {
        EXPECT_NE(entry.name.rfind("~campofix-", 0), 0u) << when << ": " << entry.name;
      }
    }
  }

  test_support::DbfImage image = damaged();
  MemoryFileSystem start;
  Pair rebuilt;
};

TEST_P(CrashSafetyTest, TheCleanConversionRebuildsTheTable) {
  EXPECT_NE(rebuilt.dbf, image.dbf);
  EXPECT_FALSE(rebuilt.dbt.empty());
}

TEST_P(CrashSafetyTest, EveryFailingCallLeavesTheOriginalOrTheRebuild) {
  for (const auto repeat :
       {FaultyFileSystem::Repeat::once, FaultyFileSystem::Repeat::from_then_on}) {
    for (std::uint64_t call = 1;; ++call) {
      MemoryFileSystem disk = start.snapshot();
      FaultyFileSystem faulty(disk);
      faulty.fail_at(call, repeat);
      convert(disk, &faulty, GetParam());
      const std::string when = "fault at call " + std::to_string(call) +
                               (repeat == FaultyFileSystem::Repeat::once ? " once" : " on");
      expect_safe(disk, when);
      expect_clean_after_next_scan(disk.snapshot(), when);
      if (faulty.faults_injected() == 0) break;
      ASSERT_LT(call, 1000u);
    }
  }
}

TEST_P(CrashSafetyTest, APowerCutAfterAnyCallLeavesTheOriginalOrTheRebuild) {
  MemoryFileSystem disk = start.snapshot();
  std::vector<MemoryFileSystem> cuts;
  disk.set_after_mutation([&] { cuts.push_back(disk.durable_snapshot()); });
  convert(disk, nullptr, GetParam());
  ASSERT_GT(cuts.size(), 10u);
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    const std::string when = "power cut after call " + std::to_string(i + 1);
    expect_safe(cuts[i], when);
    expect_clean_after_next_scan(cuts[i].snapshot(), when);
  }
  EXPECT_EQ(in_place(cuts.back()), rebuilt);
}

INSTANTIATE_TEST_SUITE_P(Jobs, CrashSafetyTest, testing::Values(1, 2), jobs_name);

// Enough records that appends are written out during the refill.
class LargeTableCrashSafetyTest : public testing::TestWithParam<int> {
 protected:
  LargeTableCrashSafetyTest() {
    test_support::DbfBuilder b;
    b.field("CODIGO", 'N', 6).field("NOME", 'C', 40).field("nome", 'C', 40);
    for (int i = 0; i < 3000; ++i) b.record({std::to_string(i), i % 2 ? "" : "A", "B"});
    image = b.build();
    put_table(start, "CLIENTES.DBF", image);
  }

  // What a clean conversion makes of the table, and the mutating calls it takes.
  struct CleanRun {
    std::string rebuilt;
    std::uint64_t mutating_calls = 0;
  };
  CleanRun clean_run() {
    MemoryFileSystem clean = start.snapshot();
    FaultyFileSystem counting(clean);
    CrashSafetyTest::convert(clean, &counting, 1);
    return {on_disk(clean, "firma7/CLIENTES.DBF"), counting.mutating_calls()};
  }

  test_support::DbfImage image;
  MemoryFileSystem start;
};

// A write given up during the refill must not let a table with a record missing replace
// the original.
TEST_P(LargeTableCrashSafetyTest, AnIoFailureGivenUpNeverPutsAShortTableInPlace) {
  const std::string rebuilt = clean_run().rebuilt;
  ASSERT_NE(rebuilt, image.dbf);

  for (std::uint64_t call = 1;; ++call) {
    MemoryFileSystem disk = start.snapshot();
    FaultyFileSystem faulty(disk);
    faulty.fail_at(call, FaultyFileSystem::Repeat::once);
    CrashSafetyTest::convert(disk, &faulty, GetParam());
    const std::string in_place = on_disk(disk, "firma7/CLIENTES.DBF");
    EXPECT_TRUE(in_place == image.dbf || in_place == rebuilt) << "fault at call " << call;
    if (faulty.faults_injected() == 0) break;
    ASSERT_LT(call, 1000u);
  }
}

// A write the disk says it took and then lost, wherever it falls: the rebuilt table read
// back before the replacement shows a record missing, so the original stays.
TEST_P(LargeTableCrashSafetyTest, AWriteTheDiskLosesNeverPutsATableWithAHoleInPlace) {
  const CleanRun clean = clean_run();
  const std::string& rebuilt = clean.rebuilt;
  ASSERT_NE(rebuilt, image.dbf);

  int kept_original = 0;
  for (std::uint64_t call = 1; call <= clean.mutating_calls; ++call) {
    MemoryFileSystem disk = start.snapshot();
    FaultyFileSystem faulty(disk);
    faulty.lose_write_at(call);
    CrashSafetyTest::convert(disk, &faulty, GetParam());
    const std::string in_place = on_disk(disk, "firma7/CLIENTES.DBF");
    EXPECT_TRUE(in_place == image.dbf || in_place == rebuilt) << "write lost at call " << call;
    kept_original += in_place == image.dbf;
  }
  EXPECT_GT(kept_original, 0);
}

INSTANTIATE_TEST_SUITE_P(Jobs, LargeTableCrashSafetyTest, testing::Values(1, 2), jobs_name);

}  // namespace
}  // namespace campofix::repair
