// A rebuild that fails is given up as a whole, after one alert that names the table: the
// original stays byte for byte, the temporary files go, and the run log says the table was
// not converted and why. Fields the header format can carry are carried over as they are.
#include <gtest/gtest.h>

#include <functional>

#include "repair/scan.h"
#include "testing/faulty_file_system.h"
#include "testing/repair_fixture.h"
#include "testing/scripted_errors.h"

namespace campofix::repair {
namespace {

using platform::FaultyFileSystem;
using platform::FileKind;
using platform::MemoryFileSystem;

// Over 1 MB, so that the refill writes out many buffers of appended records.
test_support::DbfImage large_damaged() {
  test_support::DbfBuilder b = clientes();
  for (int i = 0; i < 6000; ++i) {
    const std::string n = std::to_string(i);
    b.record({n, i % 2 ? "" : "NOME " + n, "CIDADE", "OUTRO " + n, "1.5", "", "TERCEIRO"});
  }
  return b.build();
}

std::string on_disk(const MemoryFileSystem& disk, const std::string& path) {
  auto bytes = disk.contents(path);
  return bytes ? bytes.value() : std::string("(missing)");
}

std::vector<std::string> temporaries(MemoryFileSystem& disk) {
  std::vector<std::string> found;
  for (const char* dir : {"firma7", "firma7/ok"}) {
    auto names = disk.list(dir);
    if (!names) continue;
    for (const auto& entry : names.value()) {
      if (entry.name.rfind("~campofix-", 0) == 0) found.push_back(entry.name);
    }
  }
  return found;
}

// The number of the first mutating call after which `reached` holds, in a clean scan of a
// copy of `start`.
std::uint64_t first_call_where(const MemoryFileSystem& start,
                               const std::function<bool(MemoryFileSystem&)>& reached) {
  MemoryFileSystem disk = start.snapshot();
  FaultyFileSystem counting(disk);
  std::uint64_t found = 0;
  disk.set_after_mutation([&] {
    if (found == 0 && reached(disk)) found = counting.mutating_calls();
  });
  test_support::ScriptedErrors errors;
  test_support::TestContext t({.fs = &counting, .errors = &errors});
  enter_company(t);
  CHECASTRU(t.ctx, kVdir);
  return found;
}

TEST(RebuildGiveUpTest, OutOfSpaceDuringTheRefillIsOneAlertAndTheTableStaysAsItWas) {
  const test_support::DbfImage image = large_damaged();
  MemoryFileSystem start;
  put_table(start, "CLIENTES.DBF", image);
  put_table(start, "ZETA.DBF", clean_table().build());
  // The rebuilt table holds more than its empty header: its first buffer was written out.
  const std::uint64_t first_refill_write = first_call_where(start, [](MemoryFileSystem& disk) {
    auto rebuilt = disk.contents("firma7/~campofix-rebuild.tmp");
    return rebuilt && rebuilt->size() > 4096;
  });
  ASSERT_GT(first_refill_write, 0u);

  MemoryFileSystem disk = start.snapshot();
  FaultyFileSystem full(disk);
  full.fail_at(first_refill_write, FaultyFileSystem::Repeat::full_disk,
               platform::Status(platform::Errc::no_space, 28));
  test_support::ScriptedErrors errors;
  test_support::TestContext t({.fs = &full, .errors = &errors});
  enter_company(t);
  CHECASTRU(t.ctx, kVdir);

  ASSERT_EQ(errors.seen().size(), 1u);
  EXPECT_EQ(errors.seen()[0].message(), "Error DBF/1006  Write error: .\\firma7\\CLIENTES.DBF");
  EXPECT_EQ(errors.seen()[0].os_code, 28);
  EXPECT_NE(t.log.bytes().find("\r\n Arquivo CLIENTES.DBF n\xC6o convertido (sem espa\x87o em"
                               " disco)\r\n \r\n"),
            std::string::npos)
      << t.log.bytes();
  EXPECT_EQ(t.log.bytes().find("Arquivo:CLIENTES.DBF"), std::string::npos);
  EXPECT_NE(t.log.bytes().find("Arquivos convertidos          0"), std::string::npos);
  EXPECT_EQ(on_disk(disk, "firma7/CLIENTES.DBF"), image.dbf);
  EXPECT_EQ(on_disk(disk, "firma7/ok/CLIENTES.DBF"), image.dbf);
  EXPECT_EQ(temporaries(disk), std::vector<std::string>{});
}

test_support::DbfImage damaged_with_memo() {
  test_support::DbfBuilder b;
  b.field("CODIGO", 'N', 4).field("OBS", 'M', 10).field("NOME", 'C', 8).field("obs", 'M', 10);
  for (int i = 0; i < 30; ++i) {
    b.record({std::to_string(i), i % 2 ? "" : std::string(600, 'a'), "N", "second memo"});
  }
  return b.build();
}

// A fault at each mutating call of a conversion in turn, every alert answered Default.
TEST(RebuildGiveUpTest, AlertsNameTheTableNeverATemporaryFileAndComeOncePerFailure) {
  const test_support::DbfImage image = damaged_with_memo();
  MemoryFileSystem start;
  put_table(start, "CLIENTES.DBF", image, "CLIENTES.DBT");
  for (std::uint64_t call = 1;; ++call) {
    MemoryFileSystem disk = start.snapshot();
    FaultyFileSystem faulty(disk);
    faulty.fail_at(call, FaultyFileSystem::Repeat::once, platform::Status(platform::Errc::io, 5));
    test_support::ScriptedErrors errors;
    test_support::TestContext t({.fs = &faulty, .errors = &errors});
    enter_company(t);
    CHECASTRU(t.ctx, kVdir);

    const std::string when = "fault at call " + std::to_string(call);
    EXPECT_LE(errors.seen().size(), 1u) << when;
    for (const platform::EngineError& error : errors.seen()) {
      EXPECT_EQ(error.target.find("~campofix"), std::string::npos) << when << ": " << error.target;
      EXPECT_EQ(error.target.rfind(".\\firma7\\CLIENTES.DB", 0), 0u)
          << when << ": " << error.target;
      EXPECT_NE(t.log.bytes().find("\r\n Arquivo CLIENTES.DBF n\xC6o convertido (erro de leitura"
                                   " ou grava\x87\xC6o)\r\n"),
                std::string::npos)
          << when << t.log.bytes();
      EXPECT_EQ(on_disk(disk, "firma7/CLIENTES.DBF"), image.dbf) << when;
    }
    if (faulty.faults_injected() == 0) break;
    ASSERT_LT(call, 1000u);
  }
}

// A field of width 0 and a field whose name is blank: the header format carries both, so
// the rebuild does too, as they are.
TEST(RebuildGiveUpTest, CarriesAZeroWidthFieldAndABlankNameOver) {
  test_support::ScriptedErrors errors;
  test_support::TestContext t({.errors = &errors});
  enter_company(t);
  test_support::DbfBuilder b;
  b.field("NOME", 'C', 5).field("VAZIO", 'C', 0).field("   ", 'C', 4).field("nome", 'C', 5);
  b.field("K", 'N', 3);
  put_table(t, "T.DBF", b.record({"", "", "wxyz", "ab", "7"}).build());

  CHECASTRU(t.ctx, kVdir);

  EXPECT_TRUE(errors.seen().empty()) << errors.seen()[0].message();
  EXPECT_NE(t.log.bytes().find("\r\n Arquivo convertido\r\n"), std::string::npos) << t.log.bytes();
  const std::string dbf = t.file("firma7/T.DBF");
  const std::size_t header = 32 + 4 * 32 + 1;
  ASSERT_EQ(dbf.size(), header + 13 + 1) << dbf;
  EXPECT_EQ(dbf.substr(32, 11), std::string("VAZIO\0\0\0\0\0\0", 11));
  EXPECT_EQ(dbf[32 + 11], 'C');
  EXPECT_EQ(dbf[32 + 16], 0);
  EXPECT_EQ(dbf.substr(64, 11), std::string(11, '\0'));
  EXPECT_EQ(dbf[64 + 16], 4);
  EXPECT_EQ(dbf.substr(header), " wxyz  7ab   \x1A");
}

}  // namespace
}  // namespace campofix::repair
