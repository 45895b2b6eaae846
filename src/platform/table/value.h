// A field value: nothing, text (C and M), an exact decimal number (N), a date (D) or a
// logical (L). Numbers never pass through binary floating point.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace campofix::platform {

// An exact decimal: sign, digits and how many of them follow the point.
class Decimal {
 public:
  Decimal() = default;
  static Decimal parse(std::string_view text);  // lenient: reads what a field holds; junk is 0
  void parse_in_place(std::string_view text);   // the same, reusing this one's storage
  bool is_zero() const;
  bool negative() const { return negative_; }
  const std::string& digits() const { return digits_; }  // no leading zeros; "" is zero
  int scale() const { return scale_; }
  // The text for a field of `width` and `decimals`, right-aligned and rounded to
  // `decimals`; the empty string when it does not fit.
  std::string format(int width, int decimals) const;
  std::string to_string() const;  // "10.5", "-3", "0"
  bool operator==(const Decimal& other) const;

 private:
  bool negative_ = false;
  std::string digits_;
  int scale_ = 0;
};

// A date as its 8 stored bytes YYYYMMDD, or empty for the empty date.
struct Date {
  std::string yyyymmdd;
  bool empty() const { return yyyymmdd.empty(); }
  bool operator==(const Date&) const = default;
};

class Value {
 public:
  enum class Kind { nil, text, number, date, logical };
  Value() = default;
  static Value text(std::string t) { return Value(std::in_place_index<1>, std::move(t)); }
  static Value number(Decimal d) { return Value(std::in_place_index<2>, std::move(d)); }
  static Value date(Date d) { return Value(std::in_place_index<3>, std::move(d)); }
  static Value logical(bool b) { return Value(std::in_place_index<4>, b); }
  // In place, for read loops: a Value already of that kind keeps its storage, so a loop
  // that reads into the same Value stops allocating after the first record.
  void set_text(std::string_view t);
  void set_number(std::string_view field_text);  // as Decimal::parse
  void set_date(std::string_view yyyymmdd);      // "" is the empty date
  void set_logical(bool b) { data_.emplace<4>(b); }

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_nil() const { return kind() == Kind::nil; }
  const std::string& as_text() const { return std::get<std::string>(data_); }
  const Decimal& as_number() const { return std::get<Decimal>(data_); }
  const Date& as_date() const { return std::get<Date>(data_); }
  bool as_logical() const { return std::get<bool>(data_); }

  // Empty: text of only blanks, tabs, CR, LF (or nothing); zero; the empty date; false.
  bool is_empty() const;
  bool operator==(const Value&) const = default;

 private:
  template <std::size_t kIndex, class T>
  Value(std::in_place_index_t<kIndex> index, T&& value) : data_(index, std::forward<T>(value)) {}

  std::variant<std::monostate, std::string, Decimal, Date, bool> data_;
};

}  // namespace campofix::platform
