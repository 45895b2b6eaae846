// One conversion interrupted everywhere it can be: on a disk that fails the n-th mutating
// call (once, and from then on) for every n until the conversion gets through, and on the
// power-cut state after each mutating call of a clean conversion. After each, the table in
// place is the original byte for byte or the complete rebuild, and the backup copy is
// absent only while the original is in place, else whole. After the next scan the memo in
// place matches its table too, and no temporary file is left. Each with one thread, and with
// the backup copies taken beside the rebuild (jobs 2), where the calls of the two interleave;
// and the same for the mend of a count and tail (--repair's patch of a table whose names do
// not repeat), and for the mends of a memo file and its references, with and without repeated
// names: there each file in place is the original or the mended one, the memo file mended
// before the table, so that the mended table never stands beside the original memo file.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "platform/program_exit.h"
#include "repair/scan.h"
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

// Without repeated names, its count one short and a record begun after its last whole one,
// with no end byte: what a crash during an append leaves.
test_support::DbfImage cut_short() {
  test_support::DbfBuilder b;
  b.field("CODIGO", 'N', 4).field("NOME", 'C', 8).field("OBS", 'M', 10);
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    b.record({n, "N" + n, i % 3 ? "" : std::string(300 + i, 'a')}, i % 5 == 0);
  }
  test_support::DbfImage image = b.build();
  image.dbf[4] = 39;
  image.dbf.back() = ' ';
  image.dbf += "  41N41";
  return image;
}

// Its memo file's next free block inside the used blocks and a reference past its end; with
// `repeated`, a second field named OBS.
test_support::DbfImage memo_damage(bool repeated) {
  test_support::DbfBuilder b;
  b.field("CODIGO", 'N', 4).field("OBS", 'M', 10);
  if (repeated) b.field("obs", 'M', 10);
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    b.record({n, i % 3 ? "" : std::string(300 + i, 'a'), repeated ? "b" + n : ""}, i % 5 == 0);
  }
  test_support::DbfImage image = b.build();
  image.dbt[0] = 2;
  image.dbt[1] = 0;
  // Record 2's OBS (not a memo before): a block far past the end.
  const std::size_t record = repeated ? 25 : 15;
  image.dbf.replace(32 * (repeated ? 3 : 2) + 33 + record + 5, 10, "      9999");
  return image;
}
test_support::DbfImage memo_mend() { return memo_damage(false); }
test_support::DbfImage memo_mend_repeated() { return memo_damage(true); }

// Without repeated names, its memo file missing.
test_support::DbfImage memo_missing() {
  test_support::DbfImage image = memo_damage(false);
  image.dbt.clear();
  return image;
}

struct Conversion {
  const char* what;
  test_support::DbfImage (*table)();
  bool mend_headers;  // --repair
};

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

// One scan of company 7 on `disk` (through `faulty` when given) with `jobs`, mending headers
// as --repair does with `mend_headers`; a Quit ends it.
void convert(MemoryFileSystem& disk, FaultyFileSystem* faulty, int jobs, bool mend_headers) {
  test_support::ScriptedErrors errors;
  platform::FileSystem& fs = faulty ? static_cast<platform::FileSystem&>(*faulty) : disk;
  test_support::TestContext t({.fs = &fs, .errors = &errors});
  t.ctx.jobs = jobs;
  enter_company(t);
  try {
    CHECASTRU(t.ctx, kVdir, nullptr, nullptr, mend_headers);
  } catch (const platform::ProgramExit&) {
  }
}

class CrashSafetyTest : public testing::TestWithParam<std::tuple<Conversion, int>> {
 protected:
  CrashSafetyTest() {
    put_table(start, "CLIENTES.DBF", image, image.dbt.empty() ? "" : "CLIENTES.DBT");
    MemoryFileSystem disk = start.snapshot();
    convert(disk, nullptr, 1, mend);
    rebuilt = in_place(disk);
  }

  // A backup name always means a whole backup, there before anything in place changed; each
  // file in place is the original or the mended one, the mended table only beside the
  // mended memo file.
  void expect_safe(MemoryFileSystem& disk, const std::string& when) {
    const Pair table = in_place(disk);
    const Pair backup = in_backup(disk);
    const Pair original{image.dbf, image.dbt};
    EXPECT_TRUE(table.dbf == original.dbf || table.dbf == rebuilt.dbf) << when;
    EXPECT_TRUE(table.dbt == original.dbt || table.dbt == rebuilt.dbt) << when;
    if (table.dbf == rebuilt.dbf) {
      EXPECT_EQ(table.dbt, rebuilt.dbt) << when;
    }
    if (table != original) {
      EXPECT_EQ(backup, original) << when;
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
    convert(disk, nullptr, jobs, mend);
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

  const bool mend = std::get<0>(GetParam()).mend_headers;
  const int jobs = std::get<1>(GetParam());
  test_support::DbfImage image = std::get<0>(GetParam()).table();
  MemoryFileSystem start;
  Pair rebuilt;
};

TEST_P(CrashSafetyTest, TheCleanConversionRebuildsTheTable) {
  EXPECT_NE(rebuilt.dbf, image.dbf);
  EXPECT_FALSE(rebuilt.dbt.empty());
  // The memo file is mended only where --repair mends it.
  EXPECT_EQ(rebuilt.dbt == image.dbt,
            std::get<0>(GetParam()).table == damaged || std::get<0>(GetParam()).table == cut_short);
}

TEST_P(CrashSafetyTest, EveryFailingCallLeavesTheOriginalOrTheRebuild) {
  for (const auto repeat :
       {FaultyFileSystem::Repeat::once, FaultyFileSystem::Repeat::from_then_on}) {
    for (std::uint64_t call = 1;; ++call) {
      MemoryFileSystem disk = start.snapshot();
      FaultyFileSystem faulty(disk);
      faulty.fail_at(call, repeat);
      convert(disk, &faulty, jobs, mend);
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
  convert(disk, nullptr, jobs, mend);
  ASSERT_GT(cuts.size(), 10u);
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    const std::string when = "power cut after call " + std::to_string(i + 1);
    expect_safe(cuts[i], when);
    expect_clean_after_next_scan(cuts[i].snapshot(), when);
  }
  EXPECT_EQ(in_place(cuts.back()), rebuilt);
}

INSTANTIATE_TEST_SUITE_P(
    Conversions, CrashSafetyTest,
    testing::Combine(testing::Values(Conversion{"Rebuild", damaged, false},
                                     Conversion{"HeaderMend", cut_short, true},
                                     Conversion{"MemoMend", memo_mend, true},
                                     Conversion{"MemoMendRepeated", memo_mend_repeated, true},
                                     Conversion{"MemoMissing", memo_missing, true}),
                     testing::Values(1, 2)),
    [](const auto& c) {
      return std::string(std::get<0>(c.param).what) + "Jobs" + std::to_string(std::get<1>(c.param));
    });

// Enough records that appends are written out during the refill, and that the mend's copy
// and its read back take many chunks; with `mend` (--repair) a table without repeated names
// whose count is one short.
class LargeTableCrashSafetyTest : public testing::TestWithParam<std::tuple<bool, int>> {
 protected:
  LargeTableCrashSafetyTest() {
    test_support::DbfBuilder b;
    b.field("CODIGO", 'N', 6).field("NOME", 'C', 400).field(mend ? "OUTRO" : "nome", 'C', 400);
    for (int i = 0; i < 3000; ++i) b.record({std::to_string(i), i % 2 ? "" : "A", "B"});
    image = b.build();
    if (mend) image.dbf[4] = static_cast<char>(image.dbf[4] - 1);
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
    convert(clean, &counting, 1, mend);
    return {on_disk(clean, "firma7/CLIENTES.DBF"), counting.mutating_calls()};
  }

  const bool mend = std::get<0>(GetParam());
  const int jobs = std::get<1>(GetParam());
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
    convert(disk, &faulty, jobs, mend);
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
    convert(disk, &faulty, jobs, mend);
    const std::string in_place = on_disk(disk, "firma7/CLIENTES.DBF");
    EXPECT_TRUE(in_place == image.dbf || in_place == rebuilt) << "write lost at call " << call;
    kept_original += in_place == image.dbf;
  }
  EXPECT_GT(kept_original, 0);
}

INSTANTIATE_TEST_SUITE_P(Conversions, LargeTableCrashSafetyTest,
                         testing::Combine(testing::Bool(), testing::Values(1, 2)),
                         [](const auto& c) {
                           return std::string(std::get<0>(c.param) ? "HeaderMend" : "Rebuild") +
                                  "Jobs" + std::to_string(std::get<1>(c.param));
                         });

}  // namespace
}  // namespace campofix::repair
