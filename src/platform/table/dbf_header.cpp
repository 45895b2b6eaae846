// The descriptors are read from byte 32 in steps of 32 up to the header length or the
// 0x0D that ends them, whichever comes first; the data is found by the header length,
// never by looking for the 0x0D.
#include "platform/table/dbf_header.h"

#include <algorithm>
#include <optional>

namespace campofix::platform {
namespace {

// The byte that ends the descriptors. It is looked for only where a descriptor would start, so a
// 0x0D inside a descriptor, such as a width of 13, does not end the list.
constexpr char kTerminator = 0x0D;
constexpr std::uint32_t kMaxRecordLength = 0xFFFF;
// Both lengths are stored in two bytes. (65535 - 32 - 1) / 32 gives 2046 fields, whose header
// takes 65505 bytes; one more descriptor would pass 65535.
constexpr std::size_t kMaxFields = (0xFFFF - kFixedHeader - 1) / kDescriptorSize;

// Low byte first; anything above 0xFFFF is cut off, so callers keep the value within 16 bits.
void put_u16(std::string& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

bool known_type(char t) {
  return t == 'C' || t == 'N' || t == 'D' || t == 'L' || t == 'M' || t == 'F';
}

}  // namespace

bool TableLayout::has_memo_fields() const {
  return std::any_of(fields.begin(), fields.end(),
                     [](const FieldLayout& f) { return is_memo(f.def); });
}

STRU TableLayout::structure() const {
  STRU stru;
  stru.reserve(fields.size());
  for (const FieldLayout& f : fields) stru.push_back(f.def);
  return stru;
}

// Walks the descriptors once, adding up the widths to give each field its offset, then compares
// where they end and what they sum to with the lengths the header states.
Result<TableLayout> parse_header(std::string_view header, std::uint64_t file_size) {
  const Status corrupt(Errc::corrupt);
  const std::optional<HeaderStart> start = parse_header_start(header);
  if (!start || file_size < header.size()) return corrupt;
  TableLayout layout;
  layout.version = start->version;
  layout.code_page = start->code_page;
  layout.count = start->count;
  layout.header_length = start->header_length;
  layout.record_length = start->record_length;
  if (layout.header_length != header.size()) return corrupt;
  // Starts at 1 for the deletion flag, so the first field's offset is 1.
  std::uint32_t sum = 1;
  std::size_t at = kFixedHeader;
  for (; at + kDescriptorSize <= header.size() && header[at] != kTerminator;
       at += kDescriptorSize) {
    const std::string_view d = header.substr(at, kDescriptorSize);
    const char type = d[11];
    if (!known_type(type)) return corrupt;
    FieldLayout field;
    field.type = type == 'F' ? 'N' : type;
    field.stored_type = type;
    field.def.name = field_name_from_header(d.data(), 11);
    field.def.type = std::string(1, field.type);
    // Through uint8_t because char may be signed: a width byte of 200 would otherwise turn
    // negative.
    const int low = static_cast<std::uint8_t>(d[16]);
    const int high = static_cast<std::uint8_t>(d[17]);
    // A C field has no decimals, so that byte serves as the high byte of its width: 44 and 1 give
    // 44 + 256 = 300.
    field.def.length = field.type == 'C' ? low + 256 * high : low;
    field.def.decimals = field.type == 'C' ? 0 : high;
    field.offset = static_cast<int>(sum);
    sum += static_cast<std::uint32_t>(field.def.length);
    layout.fields.push_back(std::move(field));
  }
  // With a 0x0D as the last header byte the loop stops for want of 32 more bytes, not on the
  // terminator, so the byte at `at` is tested again here.
  layout.terminated = at < header.size() && header[at] == kTerminator;
  // Example: fields of 5 and 4 bytes with the header length cut to 64 leave one descriptor, and 1
  // + 5 is not the stated 10.
  if (!layout.terminated && sum != layout.record_length) return corrupt;
  layout.record_needed = sum;
  layout.header_needed = static_cast<std::uint32_t>(at + 1);
  // Only a single 0x00 that is the header's last byte counts; longer padding leaves header_needed
  // just past the 0x0D.
  if (layout.terminated && header.size() == at + 2 && header[at + 1] == '\0')
    ++layout.header_needed;
  return layout;
}

bool valid_structure(const STRU& structure) {
  if (structure.empty() || structure.size() > kMaxFields) return false;
  std::uint32_t sum = 1;
  for (const FIELD_DEF& f : structure) {
    if (f.type.size() != 1 || !known_type(f.type[0])) return false;
    // A blank name and a zero length are what some headers hold: a table that carries
    // them can be made again as it is.
    if (f.name.size() > 10 || f.name.find('\0') != std::string::npos) return false;
    if (f.length < 0 || f.decimals < 0) return false;
    const bool is_char = f.type[0] == 'C';
    // Only C has a second width byte; for the other types width and decimals must fit one byte
    // each.
    if (is_char ? f.length > 0xFFFF : (f.length > 0xFF || f.decimals > 0xFF)) return false;
    sum += static_cast<std::uint32_t>(f.length);
    // Tested at each field, so the sum cannot overflow. The flag counts too: a lone C field may be
    // 65534 wide, not 65535.
    if (sum > kMaxRecordLength) return false;
  }
  return true;
}

// Reads type[0] unchecked, hence the need for valid_structure first. The running record_length
// doubles as the next field's offset.
TableLayout layout_for(const STRU& structure) {
  TableLayout layout;
  layout.record_length = 1;
  for (const FIELD_DEF& f : structure) {
    FieldLayout field;
    field.type = f.type[0] == 'F' ? 'N' : f.type[0];
    field.stored_type = field.type;  // F is written as N
    field.def = {f.name, std::string(1, field.type), f.length, field.type == 'C' ? 0 : f.decimals};
    field.offset = static_cast<int>(layout.record_length);
    layout.record_length += static_cast<std::uint32_t>(f.length);
    layout.fields.push_back(std::move(field));
  }
  layout.record_needed = layout.record_length;
  // Must follow the loop, since has_memo_fields looks at the fields just added.
  layout.version = layout.has_memo_fields() ? 0x83 : 0x03;
  layout.header_length =
      static_cast<std::uint32_t>(kFixedHeader + kDescriptorSize * structure.size() + 1);
  layout.header_needed = layout.header_length;
  layout.terminated = true;
  return layout;
}

// header_length sets the size of the result and must cover the descriptors and the 0x0D, as
// layout_for makes it. Letters come from `type`, so a parsed F field is written as N.
std::string build_header(const TableLayout& layout, HeaderDate date) {
  std::string b(layout.header_length, '\0');
  b[0] = static_cast<char>(layout.version);
  b.replace(kHeaderUpdateOffset, 7, header_update(date, layout.count));
  put_u16(b, 8, layout.header_length);
  put_u16(b, 10, layout.record_length);
  b[29] = static_cast<char>(layout.code_page);
  std::size_t at = kFixedHeader;
  for (const FieldLayout& f : layout.fields) {
    // Replaces as many bytes as it writes, so later positions stay put; a name of at most 10
    // leaves a zero in its 11-byte slot.
    b.replace(at, f.def.name.size(), f.def.name);
    b[at + 11] = f.type;
    const int length = f.def.length;
    b[at + 16] = static_cast<char>(length & 0xFF);
    b[at + 17] = static_cast<char>(f.type == 'C' ? (length >> 8) & 0xFF : f.def.decimals);
    at += kDescriptorSize;
  }
  b[at] = kTerminator;
  return b;
}

std::string header_update(HeaderDate date, std::uint32_t count) {
  std::string b(7, '\0');
  // One byte holds the years since 1900: 2026 is stored as 126.
  b[0] = static_cast<char>((date.year - 1900) & 0xFF);
  b[1] = static_cast<char>(date.month);
  b[2] = static_cast<char>(date.day);
  // Low byte first: a count of 300 becomes 2C 01 00 00.
  for (int i = 0; i < 4; ++i) b[3 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
  return b;
}

}  // namespace campofix::platform
