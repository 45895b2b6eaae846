// Header and descriptors follow the layout a new dBASE III table has: version 0x03 (0x83
// with a memo), a fixed date, one 0x0D after the descriptors, zeros in reserved bytes.
// Memos are appended block by block after the 512-byte header block.
#include "testing/dbf_builder.h"

#include <algorithm>
#include <cstdint>

namespace campofix::test_support {
namespace {

// Size of a memo block. The header fills block 0, so the first memo goes to block 1.
constexpr std::size_t kBlock = 512;

// Stores the low byte first: 193 (0x00C1) becomes C1 00. It overwrites in place, so `bytes` must
// already reach past `at` + 1.
void put_u16(std::string& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void put_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
  put_u16(bytes, at, value & 0xFFFF);
  put_u16(bytes, at + 2, value >> 16);
}

std::string fit_left(const std::string& text, int width) {
  std::string out = text.substr(0, static_cast<std::size_t>(width));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

// A text wider than the field keeps its leftmost characters, so a long number loses its last
// digits, not its first.
std::string fit_right(const std::string& text, int width) {
  std::size_t w = static_cast<std::size_t>(width);
  if (text.size() >= w) return text.substr(0, w);
  return std::string(w - text.size(), ' ') + text;
}

}  // namespace

DbfBuilder& DbfBuilder::field(std::string name_bytes, char type, int length, int decimals) {
  fields_.push_back({std::move(name_bytes), type, length, decimals});
  return *this;
}

DbfBuilder& DbfBuilder::record(std::vector<std::string> texts, bool deleted) {
  records_.push_back({std::move(texts), deleted});
  return *this;
}

DbfBuilder& DbfBuilder::without_end_mark() {
  end_mark_ = false;
  return *this;
}

// Decides both the version byte of the table and whether there are memo bytes at all, so build()
// asks once and uses the answer for both.
bool DbfBuilder::has_memo() const {
  return std::any_of(fields_.begin(), fields_.end(), [](const Field& f) { return f.type == 'M'; });
}

DbfImage DbfBuilder::build() const {
  DbfImage image;
  const bool memo = has_memo();
  if (memo) {
    image.dbt.assign(kBlock, '\0');
    image.dbt[16] = 0x03;
  }

  // Starts at 1 for the deletion flag. The fields of every_type_sample() give 1 + 12 + 9 + 8 + 1 +
  // 10 = 41.
  std::uint32_t record_length = 1;
  for (const Field& f : fields_) record_length += static_cast<std::uint32_t>(f.length);
  // 32 bytes of header, 32 for each descriptor and one for the 0x0D: five fields give 193. The
  // records must begin exactly there, since readers find them by this number.
  const std::uint32_t header_length = 32 * static_cast<std::uint32_t>(fields_.size()) + 33;

  std::string& dbf = image.dbf;
  dbf.assign(32, '\0');
  dbf[0] = static_cast<char>(memo ? 0x83 : 0x03);
  dbf[1] = 126;  // 2026-01-02, fixed so that built bytes never depend on the day
  dbf[2] = 1;
  dbf[3] = 2;
  put_u32(dbf, 4, static_cast<std::uint32_t>(records_.size()));
  put_u16(dbf, 8, header_length);
  put_u16(dbf, 10, record_length);

  for (const Field& f : fields_) {
    std::string descriptor(32, '\0');
    // The descriptor starts as zeros, so a short name is zero-filled, while one of 11 bytes runs
    // up to the type byte with no zero after it.
    std::copy_n(f.name_bytes.begin(), std::min<std::size_t>(f.name_bytes.size(), 11),
                descriptor.begin());
    descriptor[11] = f.type;
    descriptor[16] = static_cast<char>(f.length & 0xFF);
    // A C field of 300 (0x012C) puts 0x2C here and 0x01 in the next byte, which holds the decimals
    // for other types.
    descriptor[17] = static_cast<char>(f.type == 'C' ? (f.length >> 8) : f.decimals);
    dbf += descriptor;
  }
  dbf += '\x0D';

  for (const Record& r : records_) {
    dbf += r.deleted ? '*' : ' ';
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const Field& f = fields_[i];
      // Texts beyond the last field are ignored.
      const std::string text = i < r.texts.size() ? r.texts[i] : std::string();
      if (f.type == 'N') {
        dbf += fit_right(text, f.length);
      } else if (f.type == 'M' && !text.empty()) {
        // Taken before the memo is appended. The memo bytes end on a block boundary here, so the
        // division is exact and gives the block the memo will start in.
        const std::size_t block = image.dbt.size() / kBlock;
        image.dbt += text;
        image.dbt += "\x1A\x1A";
        // Rounds up to whole blocks. In the sample, 512 + 700 + 2 = 1214 bytes grow to 1536, so
        // the next memo starts in block 3.
        image.dbt.resize((image.dbt.size() + kBlock - 1) / kBlock * kBlock, '\0');
        dbf += fit_right(std::to_string(block), f.length);
      } else {
        // An M field with an empty text lands here too and becomes a blank pointer.
        dbf += fit_left(text, f.length);
      }
    }
  }
  if (end_mark_) dbf += '\x1A';
  // The number of the next free block, known only after the last memo is placed; the sample ends
  // with 2048 bytes and so stores 4.
  if (memo) put_u32(image.dbt, 0, static_cast<std::uint32_t>(image.dbt.size() / kBlock));
  return image;
}

DbfImage every_type_sample() {
  return DbfBuilder()
      .field("NOME", 'C', 12)
      .field("VALOR", 'N', 9, 2)
      .field("DATA", 'D', 8)
      .field("OK", 'L', 1)
      .field("OBS", 'M', 10)
      .record({"ANA", "10.50", "20260102", "T", std::string(700, 'a')})
      .record({"BIA", "*****", "00000000", "x", "curto"}, true)
      .record({"CAIO", "1,50", "", "", ""})
      .build();
}

std::string record_bytes(const std::string& dbf, std::size_t record) {
  // The bytes go through unsigned char because a plain char may be signed: the sample's header
  // length of 193 is the byte 0xC1, which would otherwise turn into a huge offset.
  const std::size_t header = static_cast<unsigned char>(dbf[8]) |
                             static_cast<std::size_t>(static_cast<unsigned char>(dbf[9])) << 8;
  const std::size_t length = static_cast<unsigned char>(dbf[10]) |
                             static_cast<std::size_t>(static_cast<unsigned char>(dbf[11])) << 8;
  // In the sample, record 1 starts at 193 + 41 = 234. A start beyond the end of the bytes makes
  // substr throw std::out_of_range.
  return dbf.substr(header + record * length, length);
}

}  // namespace campofix::test_support
