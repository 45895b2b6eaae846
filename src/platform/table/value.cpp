#include "platform/table/value.h"

namespace campofix::platform {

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
      return as_date().empty();
    case Kind::logical:
      return !as_logical();
  }
  return true;
}

}  // namespace campofix::platform
