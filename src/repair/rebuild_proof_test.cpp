// A rebuild proves itself before it replaces anything. Its control totals must agree with the
// original's wherever it keeps values as they are, and its file, read back once flushed,
// must hold every record it wrote, whole, under its header's count, with the end byte after
// them. A rebuild that fails either is given up: the original stays byte for byte, its whole
// copy in ok, no working file left, and the run log says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "repair/rebuild.h"
#include "repair/repair_paths.h"
#include "repair/scan.h"
#include "repair/table_look.h"
#include "repair/temporary_files.h"
#include "testing/forwarding_file.h"
#include "testing/repair_fixture.h"
#include "testing/scripted_errors.h"

namespace campofix::repair {
namespace {

using platform::MemoryFileSystem;

// Enough records that the refill writes several batches of them out before its flush.
test_support::DbfImage damaged() {
  test_support::DbfBuilder b = clientes();
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    b.record({n, i % 2 ? "" : "NOME " + n, "CIDADE", "OUTRO " + n, std::to_string(i) + ".25", "",
              "TERCEIRO"});
  }
  return b.build();
}

// A disk that takes one write of the rebuilt table's file and keeps nothing of it, as a disk
// or a network file system that says it wrote and lost the bytes.
class LosingDisk final : public MemoryFileSystem {
 public:
  using Lost = std::function<bool(std::uint64_t offset, const void* data, std::size_t count)>;
  explicit LosingDisk(Lost lost) : lost_(std::move(lost)) {}

  platform::Result<std::unique_ptr<platform::File>> open(const std::string& path,
                                                         platform::OpenMode mode) override {
    auto file = MemoryFileSystem::open(path, mode);
    if (!file || !path.ends_with(kRebuildTable) || !platform::creating_mode(mode)) return file;
    return std::unique_ptr<platform::File>(
        std::make_unique<Losing>(std::move(file).value(), lost_, done_));
  }
  bool lost_one() const { return *done_ != 0; }
  std::size_t lost_bytes() const { return *done_; }

 private:
  class Losing final : public test_support::ForwardingFile {
   public:
    Losing(std::unique_ptr<platform::File> inner, Lost lost, std::shared_ptr<std::size_t> done)
        : ForwardingFile(std::move(inner)), lost_(std::move(lost)), done_(std::move(done)) {}
    platform::Status write_at(std::uint64_t offset, const void* data, std::size_t count) override {
      if (*done_ == 0 && lost_(offset, data, count)) {
        *done_ = count;
        return platform::Status::ok();
      }
      return inner().write_at(offset, data, count);
    }

   private:
    Lost lost_;
    std::shared_ptr<std::size_t> done_;
  };

  Lost lost_;
  std::shared_ptr<std::size_t> done_ = std::make_shared<std::size_t>(0);  // bytes lost
};

void expect_given_up(MemoryFileSystem& disk, const test_support::DbfImage& image,
                     const std::vector<std::string>& log, const std::string& why,
                     const std::string& what) {
  EXPECT_EQ(disk.contents("firma7/CLIENTES.DBF").value(), image.dbf) << what;
  EXPECT_EQ(disk.contents("firma7/ok/CLIENTES.DBF").value(), image.dbf) << what;
  EXPECT_NE(std::find(log.begin(), log.end(),
                      " Arquivo CLIENTES.DBF n\xC6o convertido (totais de controle diferem: " +
                          why + ")"),
            log.end())
      << what << ":\n"
      << [&] {
           std::string all;
           for (const std::string& line : log) all += line + "\n";
           return all;
         }();
  EXPECT_EQ(disk.kind("firma7/~campofix-rebuild.tmp"), platform::FileKind::none) << what;
}

struct LostWrite {
  const char* what;
  LosingDisk::Lost lost;
  // The records the read back finds held, given the bytes lost: a batch lost leaves zeros
  // where its records were, which no record written holds.
  std::function<std::uint64_t(std::size_t lost_bytes)> held;
};

TEST(RebuildProofTest, AWriteTheDiskLostIsFoundByTheReadBack) {
  const test_support::DbfImage image = damaged();
  const std::uint64_t header = 32 + 32 * 4 + 1;  // of the rebuild's four fields
  const std::uint64_t record = 1 + 6 + 12 + 40 + 20;
  const LostWrite cases[] = {
      {"the first batch of records",
       [header](std::uint64_t offset, const void*, std::size_t count) {
         return offset == header && count > 1;
       },
       [record](std::size_t lost_bytes) { return 3000 - lost_bytes / record; }},
      {"the header's count",
       [](std::uint64_t offset, const void*, std::size_t) { return offset == 1; },
       [](std::size_t) { return 0; }},
      {"the end byte",
       [header](std::uint64_t offset, const void* data, std::size_t count) {
         return offset > header && count == 1 && *static_cast<const char*>(data) == 0x1A;
       },
       [](std::size_t) { return 3000; }},
  };
  for (const LostWrite& c : cases) {
    LosingDisk disk(c.lost);
    put_table(disk, "CLIENTES.DBF", image);
    test_support::ScriptedErrors errors;
    test_support::TestContext t({.fs = &disk, .errors = &errors});
    enter_company(t);
    CHECASTRU(t.ctx, kVdir);
    ASSERT_TRUE(disk.lost_one()) << c.what;  // the case meets the write it is about
    expect_given_up(disk, image, t.log.lines(),
                    "registros antes 3000, depois " + std::to_string(c.held(disk.lost_bytes())),
                    c.what);
  }
}

// What the rebuild makes of the table is proved by the totals, not taken on trust: a
// structure that left a field out (as a fault of the analysis would) is never put in place.
TEST(RebuildProofTest, TotalsThatDisagreeWhereValuesAreKeptGiveTheRebuildUp) {
  const test_support::DbfImage image = damaged();
  MemoryFileSystem disk;
  put_table(disk, "CLIENTES.DBF", image);
  test_support::ScriptedErrors errors;
  test_support::TestContext t({.fs = &disk, .errors = &errors});
  enter_company(t);
  CompanyDirectories directories = resolve_company(t.fs, kVdir);
  TableLook look = look_at_table(t.fs, t.tables, directories, "CLIENTES.DBF");
  ASSERT_EQ(look.need, TableNeed::rebuild);
  std::erase_if(look.VNOVASTRU, [](const platform::FIELD_DEF& f) { return f.name == "VALOR"; });
  EXPECT_FALSE(CVARQUIVO(t.ctx, directories, look, nullptr, nullptr, nullptr));
  t.tables.close_all();
  expect_given_up(disk, image, t.log.lines(), "VALOR antes 4499250.00, depois ", "VALOR left out");
}

}  // namespace
}  // namespace campofix::repair
