// Which stored values of a record its fields' types cannot hold, judged from their bytes: an
// N or F field with bytes other than blanks, digits, one sign and one point (an F field may
// also carry an exponent, "1.5e+002", as its writers write it); a D field with anything but
// blanks or a real date (8 digits, YYYYMMDD, blanks after them in a wider field); an L field
// with a byte other than T t F f Y y N n ? or a blank (and blanks after it). These are the
// application's to mend (some are what writers leave, the asterisks of a number too wide
// among them): the engine reads them as ever and no repair changes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/table/damaged_records.h"
#include "platform/table/dbf_header.h"

namespace campofix::platform {

// One field's values its type cannot hold.
struct DamagedValues {
  int position = 0;       // 1-based
  char type = 'N';        // 'N' (F included), 'D' or 'L'
  bool floating = false;  // an F field, read as N
  DamagedRecords records;
  bool operator==(const DamagedValues&) const = default;
};

class ValueCheck {
 public:
  // The N, F, D and L fields of `layout`, in field order.
  explicit ValueCheck(const TableLayout& layout);
  std::size_t fields() const { return fields_.size(); }
  const DamagedValues& field(std::size_t i) const { return fields_[i]; }
  // How many of those fields `record` (its bytes, the deletion flag first) holds a value in
  // that its type cannot; their indexes go to `bad`, which has room for fields() of them.
  std::size_t check(const char* record, std::uint32_t* bad) const;

 private:
  struct Place {
    std::uint32_t offset = 0;
    std::uint32_t width = 0;
    std::uint32_t index = 0;  // in fields_
  };
  // By type, so that each is judged by a loop of its own.
  std::vector<Place> numbers_;
  std::vector<Place> floating_;
  std::vector<Place> dates_;
  std::vector<Place> logicals_;
  std::vector<DamagedValues> fields_;
};

}  // namespace campofix::platform
