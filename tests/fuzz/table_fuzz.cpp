// libFuzzer target: a table and its memo file from arbitrary bytes, opened, read field by
// field, appended to, written, flushed and read again. Input: a 2-byte little-endian length
// of the .dbf part, the .dbf bytes, then the .dbt bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/table/table_engine.h"
#include "testing/memory_file_system.h"

namespace {

using namespace campofix::platform;

class TakeDefault final : public ErrorHandler {
 public:
  Choice handle(const EngineError&) override { return Choice::use_default; }
};

void read_all(TableEngine& engine) {
  const int fields = static_cast<int>(engine.structure().size());
  for (engine.go_top(); !engine.eof(); engine.skip()) {
    for (int i = 1; i <= fields; ++i) (void)engine.read(i).is_empty();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t dbf_size = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
  const char* bytes = reinterpret_cast<const char*>(data) + 2;
  MemoryFileSystem fs;
  fs.add_file("T.DBF", std::string(bytes, dbf_size));
  fs.add_file("t.dbt", std::string(bytes + dbf_size, size - 2 - dbf_size));
  TakeDefault errors;
  VirtualClock clock({2026, 12, 22});
  TableEngine engine(fs, errors, clock);
  if (!engine.open("T", false)) return 0;
  read_all(engine);
  const STRU structure = engine.structure();
  engine.append();
  for (std::size_t i = 0; i < structure.size(); ++i) {
    const int position = static_cast<int>(i + 1);
    engine.write(position,
                 Value::text(std::string(static_cast<std::size_t>(data[i % size]) * 3, 'x')));
    engine.write(position, Value::number(Decimal::parse("-123.456")));
    engine.write(position, Value::date({"20261222"}));
    engine.write(position, Value::logical(true));
  }
  (void)engine.flush();
  engine.close();
  if (engine.open("T", false)) read_all(engine);
  return 0;
}
