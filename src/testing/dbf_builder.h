// Raw dBASE III table bytes (and memo bytes) built field by field, the way a test wants
// them: header name bytes taken as given (so damage such as "nome", " NOME", "NOME\0junk"
// or 11 name bytes can be made), field texts laid out by type, deletion flags per record.
// Pure bytes: no engine, no file system.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace campofix::test_support {

struct DbfImage {
  std::string dbf;
  std::string dbt;  // empty when the table has no M field
};

class DbfBuilder {
 public:
  // `name_bytes`: at most 11 bytes, zero-filled to 11 in the descriptor. A C length above
  // 255 keeps its high byte in the decimals byte.
  DbfBuilder& field(std::string name_bytes, char type, int length, int decimals = 0);

  // One text per field, in field order: C left-aligned and blank-padded, N right-aligned,
  // D as 8 digits (or blank), L one byte, M the memo text (placed in the .dbt; "" leaves
  // the pointer blank). Texts wider than the field are cut. Missing texts are blank.
  DbfBuilder& record(std::vector<std::string> texts, bool deleted = false);

  // Leaves out the 0x1A after the last record.
  DbfBuilder& without_end_mark();

  DbfImage build() const;

 private:
  struct Field {
    std::string name_bytes;
    char type;
    int length;
    int decimals;
  };
  struct Record {
    std::vector<std::string> texts;
    bool deleted;
  };

  bool has_memo() const;

  std::vector<Field> fields_;
  std::vector<Record> records_;
  bool end_mark_ = true;
};

// A small table of every field type holding the odd values real files carry ("*****" and
// "1,50" in N, "00000000" in D, "x" in L), a memo over two blocks and a deleted record.
DbfImage every_type_sample();

// The stored bytes of record `record` (0-based, its deletion flag first), from a table's
// bytes as its header lays them out.
std::string record_bytes(const std::string& dbf, std::size_t record);

}  // namespace campofix::test_support
