/*
 * Refills a Value in place for loops that read field after field: each setter checks which
 * alternative the variant holds, reuses its storage when the kind matches, and switches the
 * variant only when it does not.
 */
#include "platform/table/value.h"

namespace campofix::platform {

void Value::set_text(std::string_view t) {
  if (auto* held = std::get_if<1>(&data_)) {
    held->assign(t);
  } else {
    data_.emplace<1>(t);
  }
}

void Value::set_number(std::string_view field_text) {
  auto* held = std::get_if<2>(&data_);
  if (held == nullptr) held = &data_.emplace<2>();
  held->parse_in_place(field_text);
}

void Value::set_date(std::string_view yyyymmdd) {
  if (auto* held = std::get_if<3>(&data_)) {
    held->yyyymmdd.assign(yyyymmdd);
  } else {
    data_.emplace<3>(Date{std::string(yyyymmdd)});
  }
}

bool Value::is_empty() const {
  switch (kind()) {
    case Kind::nil:
      return true;
    case Kind::text:
      for (char c : as_text()) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
      }
      return true;
    case Kind::number:
      return as_number().is_zero();
    case Kind::date:
      // Only a zero-length string counts here; a date holding eight blanks would not be empty.
      return as_date().empty();
    case Kind::logical:
      return !as_logical();
  }
  return true;
}

}  // namespace campofix::platform
