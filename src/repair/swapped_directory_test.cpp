// A run is never led into another's directory. Before each call a run makes of its file
// system, in turn, another user moves the company directory (or its ok) away and puts a
// link to a victim's directory in its place, as one who owns the working directory can do
// by plain polling: through the conversion, the restore and the check, nothing in the
// victim's directory changes, and where the company directory went its table is the
// original or the rebuild, with the whole copy beside it.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "platform/errors/noting_error_handler.h"
#include "platform/files/read_only_file_system.h"
#include "repair/check_scan.h"
#include "repair/restore.h"
#include "repair/scan.h"
#include "testing/case_names.h"
#include "testing/repair_fixture.h"
#include "testing/scripted_errors.h"

namespace campofix::repair {
namespace {

using platform::MemoryFileSystem;

// Every file below `directory`, raw (the test's own view, not a run's), by path.
void collect(const MemoryFileSystem& disk, const std::string& directory,
             std::map<std::string, std::string>& files) {
  MemoryFileSystem& fs = const_cast<MemoryFileSystem&>(disk);
  auto entries = fs.list(directory);
  if (!entries) return;
  for (const platform::DirEntry& entry : entries.value()) {
    const std::string path = directory + "/" + entry.name;
    if (entry.kind == platform::FileKind::directory) {
      files[path + "/"] = "";
      collect(disk, path, files);
    } else {
      auto bytes = disk.contents(path);
      files[path] = bytes ? bytes.value() : "<link>";
    }
  }
}

std::string bytes(const MemoryFileSystem& disk, const std::string& path) {
  auto found = disk.contents(path);
  return found ? found.value() : std::string();
}

std::map<std::string, std::string> tree_of(const MemoryFileSystem& disk,
                                           const std::string& directory) {
  std::map<std::string, std::string> files;
  collect(disk, directory, files);
  return files;
}

// What another user does: `held` moved to `moved`, and a link to the victim's directory in
// its place; or only the link, beside a company directory named in other letters.
struct Swap {
  const char* name;
  const char* company;  // as on disk
  const char* held;     // what is moved away
  const char* moved;    // where to; "" to move nothing
  const char* link;     // the link made, to "victim"
};

const Swap kSwaps[] = {
    {"CompanyDirectory", "firma7", "firma7", "moved7", "firma7"},
    {"BackupDirectory", "firma7", "firma7/ok", "firma7/ok-moved", "firma7/ok"},
    {"OtherLetterCase", "FIRMA7", "", "", "firma7"},
};

void PrintTo(const Swap& swap, std::ostream* out) { *out << swap.name; }

void swap(MemoryFileSystem& disk, const Swap& swap) {
  if (*swap.moved != 0 && !disk.move_entry(swap.held, swap.moved)) return;
  disk.add_link(swap.link, "victim");
}

class SwappedDirectoryTest : public testing::TestWithParam<Swap> {
 protected:
  SwappedDirectoryTest() {
    const std::string company = GetParam().company;
    start.add_file(company + "/CLIENTES.DBF", image.dbf);
    start.add_file(company + "/CLIENTES.DBT", image.dbt);
    start.add_file("victim/CLIENTES.DBF", victim_table());
    start.add_file("victim/CLIENTES.DBT", image.dbt);
    start.add_file("victim/ok/CLIENTES.DBF", victim_table());
    victim = tree_of(start, "victim");
  }

  static std::string victim_table() {
    test_support::DbfBuilder b;
    b.field("THEIRS", 'C', 10).field("OBS", 'M', 10).record({"not yours", ""});
    return b.build().dbf;
  }

  // Runs `run` on a copy of `from` once with no swap (to count its calls), then once for
  // each call with the swap made before it, and checks each.
  void swap_at_every_call(const MemoryFileSystem& from,
                          const std::function<void(MemoryFileSystem&)>& run,
                          const std::function<void(MemoryFileSystem&, const std::string&)>& check) {
    int calls = 0;
    {
      MemoryFileSystem disk = from.snapshot();
      disk.set_before_each_call([&] { ++calls; });
      run(disk);
    }
    ASSERT_GT(calls, 10);
    for (int at = 1; at <= calls; ++at) {
      MemoryFileSystem disk = from.snapshot();
      int call = 0;
      disk.set_before_each_call([&] {
        if (++call == at) swap(disk, GetParam());
      });
      run(disk);
      disk.set_before_each_call({});
      const std::string when = "swapped before call " + std::to_string(at);
      EXPECT_EQ(tree_of(disk, "victim"), victim) << when;
      check(disk, when);
    }
  }

  // Where the company directory is now: its table the original or the rebuild, and a copy
  // beside a rebuild, whole.
  void expect_company_safe(MemoryFileSystem& disk, const std::string& when) {
    const Swap& s = GetParam();
    std::string company = s.company;
    if (std::string(s.held) == s.company && disk.kind(s.moved) == platform::FileKind::directory)
      company = s.moved;
    std::string backup = company + "/ok";
    if (std::string(s.held).ends_with("/ok") &&
        disk.kind(s.moved) == platform::FileKind::directory) {
      backup = s.moved;
    }
    const auto table = disk.contents(company + "/CLIENTES.DBF");
    ASSERT_TRUE(table) << when;
    if (table.value() != image.dbf) {
      EXPECT_EQ(bytes(disk, backup + "/CLIENTES.DBF"), image.dbf) << when;
      EXPECT_EQ(bytes(disk, backup + "/CLIENTES.DBT"), image.dbt) << when;
    }
    EXPECT_EQ(bytes(disk, company + "/CLIENTES.DBT"), image.dbt) << when;
  }

  test_support::DbfImage image = clientes().build();
  MemoryFileSystem start;
  std::map<std::string, std::string> victim;
};

// With `jobs` 2 the backup copies are taken on a thread of their own beside the rebuild.
void convert(platform::FileSystem& fs, int jobs = 1) {
  test_support::ScriptedErrors errors;
  test_support::TestContext t({.fs = &fs, .errors = &errors});
  t.ctx.jobs = jobs;
  enter_company(t);
  CHECASTRU(t.ctx, kVdir);
}

TEST_P(SwappedDirectoryTest, TheConversionWritesNothingInTheVictimsDirectory) {
  for (const int jobs : {1, 2}) {
    swap_at_every_call(
        start, [jobs](MemoryFileSystem& disk) { convert(disk, jobs); },
        [&](MemoryFileSystem& disk, const std::string& when) {
          expect_company_safe(disk, when + " with " + std::to_string(jobs) + " jobs");
        });
  }
}

TEST_P(SwappedDirectoryTest, TheRestoreWritesNothingInTheVictimsDirectory) {
  MemoryFileSystem repaired = start.snapshot();
  convert(repaired);
  ASSERT_NE(repaired.contents(std::string(GetParam().company) + "/CLIENTES.DBF").value(),
            image.dbf);
  const auto restore = [](MemoryFileSystem& disk) {
    test_support::ScriptedErrors errors;
    test_support::TestContext t({.fs = &disk, .errors = &errors});
    enter_company(t);
    (void)restore_company(t.ctx, kVdir, {});
  };
  swap_at_every_call(repaired, restore, [&](MemoryFileSystem& disk, const std::string& when) {
    expect_company_safe(disk, when);
  });
}

// The check reads only, and what it reads is the company's own: its damaged table, or the
// company passed over for its link.
TEST_P(SwappedDirectoryTest, TheCheckLooksOnlyAtTheCompanysOwnTables) {
  const auto check = [](MemoryFileSystem& disk) {
    platform::ReadOnlyFileSystem read_only(disk);
    platform::NotingErrorHandler alerts;
    platform::VirtualClock clock;
    platform::TableEngine tables(read_only, alerts, clock, platform::TableAccess::read_only);
    tables.set_default_directory(".\\firma7");
    tables.set_search_path(".\\firma7");
    const CompanyFinding found = check_company(read_only, tables, alerts, kVdir);
    if (found.link) return;
    ASSERT_EQ(found.findings.size(), 1u);
    EXPECT_FALSE(found.findings.front().duplicates.empty());
  };
  swap_at_every_call(start, check, [](MemoryFileSystem&, const std::string&) {});
}

INSTANTIATE_TEST_SUITE_P(Swaps, SwappedDirectoryTest, testing::ValuesIn(kSwaps), [](const auto& c) {
  return test_support::case_name(c.index, c.param.name);
});

}  // namespace
}  // namespace campofix::repair
