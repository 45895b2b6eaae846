// The field form: fields placed at screen positions, each bound to a variable, edited in
// order until the form ends. A field is shown in pair 5 of the colour setting (pair 2 while
// it is edited) the moment it is added. Leaving a field (Enter, Tab, Down, Up, Shift+Tab,
// Ctrl+Home, PgUp, PgDn, Ctrl+W, or typing into its last position) stores the edited value
// in its variable and then runs its validation; a failed validation keeps the cursor there.
// Esc ends the form and gives the field it is pressed in back the value it had on entry.
//
// Pictures: all "9" (a whole number, one digit per position, shown right-aligned; the
// first digit typed at the first position clears the field; a sign or a point is refused),
// or "@" functions ("!": upper case), then a blank and a template; a field with no template
// is as wide as its variable's value. Inside a field: Home, End, Left, Right, Ctrl+Left,
// Ctrl+Right, Backspace, Del, Ctrl+T, Ctrl+Y, Ctrl+Backspace, Ctrl+U (the value on entry),
// Ins (overwrite/insert; "Ins" at row 0, column 60 while inserting).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"

namespace campofix::platform {

enum class FormEnd { last_field, page_key, escape };

class FieldForm {
 public:
  using Validation = std::function<bool()>;

  explicit FieldForm(Console& console) : console_(console) {}

  void add_number(int row, int column, std::string_view picture, int& variable,
                  Validation valid = {});
  void add_text(int row, int column, std::string_view picture, std::string& variable,
                Validation valid = {});

  FormEnd run();

 private:
  struct Field {
    int row = 0;
    int column = 0;
    int width = 1;
    bool upper = false;
    int* number = nullptr;
    std::string* text = nullptr;
    Validation valid;
  };
  struct Editing;

  void show(const Field& field, std::string_view shown, std::uint8_t colour);
  std::string formatted(const Field& field) const;
  void store(const Field& field, const std::string& buffer);
  bool type_into(const Field& field, Editing& edit, int key);
  void edit_key(const Field& field, Editing& edit, int key);
  void show_insert_mode();

  Console& console_;
  std::vector<Field> fields_;
  bool insert_ = false;
};

}  // namespace campofix::platform
