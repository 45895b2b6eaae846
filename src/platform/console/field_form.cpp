// How the form runs: each field is edited in a buffer exactly as wide as the field, built
// from its variable (numbers right-aligned) when the cursor enters it. Keys are sorted
// into moves (leave forward or back, go to the first field, end the form) and edits; an
// edit changes only the buffer, so the variable keeps its value until the field is left.
// Leaving stores the buffer into the variable and then asks the validation; a refusal
// rebuilds the buffer from the stored variable and keeps the cursor in the field. Esc puts
// back the value the field had on entry. Typing into the last position leaves the field as
// Enter does. Insert mode belongs to the form, not the field, and is shown at row 0.
#include "platform/console/field_form.h"

#include <algorithm>
#include <string>

#include "platform/console/console_texts.h"
#include "platform/console/keys.h"

namespace campofix::platform {

namespace {

constexpr int kInsRow = 0;
constexpr int kInsColumn = 60;

enum class Move { next, previous, first, end_page, end_escape, edit };

// A key not listed here counts as an edit, so an unknown one goes on to type_into or edit_key and
// never leaves the field by itself.
Move move_of(int key) {
  switch (key) {
    case keys::kEnter:
    case keys::kTab:
    case keys::kDown:
      return Move::next;
    case keys::kUp:
    case keys::kShiftTab:
      return Move::previous;
    case keys::kCtrlHome:
      return Move::first;
    case keys::kPgUp:
    case keys::kPgDn:
    case keys::kCtrlW:
      return Move::end_page;
    case keys::kEsc:
      return Move::end_escape;
    default:
      return Move::edit;
  }
}

// Codes 128 to 255 count as characters too, because the buffers hold code page 850 bytes.
// kCtrlBackspace is excluded by name so that it reaches edit_key instead of being typed.
bool printable(int key) { return key >= 32 && key <= 255 && key != keys::kCtrlBackspace; }

// Blanks left of the cursor are skipped first, then the word itself, so the result is the start of
// a word, or 0. In "ab cd ef", position 3 gives 0 and position 5 gives 3.
int word_left(const std::string& buffer, int pos) {
  while (pos > 0 && buffer[static_cast<std::size_t>(pos - 1)] == ' ') --pos;
  while (pos > 0 && buffer[static_cast<std::size_t>(pos - 1)] != ' ') --pos;
  return pos;
}

// Gives the field's width when no further word follows, which is one past the last cursor
// position; callers cap it or use it as the end of a deletion. In "ab cd ef", 0 gives 3.
int next_word(const std::string& buffer, int pos) {
  const int width = static_cast<int>(buffer.size());
  while (pos < width && buffer[static_cast<std::size_t>(pos)] != ' ') ++pos;
  while (pos < width && buffer[static_cast<std::size_t>(pos)] == ' ') ++pos;
  return pos;
}

// Blanks come in at the right end to keep the buffer as wide as the field; type_into indexes it by
// cursor position and relies on that width.
void remove(std::string& buffer, int from, int count) {
  const std::size_t width = buffer.size();
  buffer.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
  buffer.resize(width, ' ');
}

struct Picture {
  bool numeric = false;
  bool upper = false;
  int width = 0;  // 0: as wide as the value
};

// "999" gives width 3; "@!" gives upper case and width 0; "@! XXXX" gives upper case and width 4,
// as only the part after the blank is counted.
Picture parse_picture(std::string_view picture) {
  Picture parsed;
  std::string_view layout = picture;
  if (!picture.empty() && picture.front() == '@') {
    const auto blank = picture.find(' ');
    const std::string_view functions =
        picture.substr(1, blank == std::string_view::npos ? blank : blank - 1);
    parsed.upper = functions.find('!') != std::string_view::npos;
    layout = blank == std::string_view::npos ? std::string_view() : picture.substr(blank + 1);
  }
  parsed.width = static_cast<int>(layout.size());
  parsed.numeric = !layout.empty() && layout.find_first_not_of('9') == std::string_view::npos;
  return parsed;
}

}  // namespace

// Lives for one stay in a field: run builds a new one each time it enters a field, even when it
// enters the same one again.
struct FieldForm::Editing {
  std::string buffer;
  std::string on_entry;  // the buffer as the field was entered
  int pos = 0;
  // While this holds and the cursor is at position 0, a digit typed into a number field clears it
  // first.
  bool untouched = true;
  // The variable's own value is kept besides the buffer text, because the buffer may show it cut
  // to the field's width or as asterisks.
  int entry_number = 0;
  std::string entry_text;
};

// The form keeps the variable's address, so the variable must outlive the form.
void FieldForm::add_number(int row, int column, std::string_view picture, int& variable,
                           Validation valid) {
  const Picture parsed = parse_picture(picture);
  Field field{row, column, std::max(parsed.width, 1), false, &variable, nullptr, std::move(valid)};
  show(field, formatted(field), console_.colours().pair(5));
  fields_.push_back(std::move(field));
}

void FieldForm::add_text(int row, int column, std::string_view picture, std::string& variable,
                         Validation valid) {
  const Picture parsed = parse_picture(picture);
  // Without a template the width is fixed here from the value's present length: "abc  " gives 5.
  // An empty value still gets one position.
  const int width = parsed.width > 0 ? parsed.width : static_cast<int>(variable.size());
  Field field{row, column, std::max(width, 1), parsed.upper, nullptr, &variable, std::move(valid)};
  show(field, formatted(field), console_.colours().pair(5));
  fields_.push_back(std::move(field));
}

void FieldForm::show(const Field& field, std::string_view shown, std::uint8_t colour) {
  console_.write_at(field.row, field.column, shown, colour);
}

std::string FieldForm::formatted(const Field& field) const {
  const auto width = static_cast<std::size_t>(field.width);
  if (field.number != nullptr) {
    const std::string digits = std::to_string(*field.number);
    // A number too long for the field is shown as asterisks, not cut to a wrong value: at width 3,
    // 7 gives "  7" and 1234 gives "***".
    if (digits.size() > width) return std::string(width, '*');
    return std::string(width - digits.size(), ' ') + digits;
  }
  std::string text = field.text->substr(0, width);
  text.resize(width, ' ');
  return text;
}

void FieldForm::store(const Field& field, const std::string& buffer) {
  if (field.text != nullptr) {
    *field.text = buffer;
    return;
  }
  // Leading blanks are skipped and reading stops at the first non-digit, so "52 " gives 52 and a
  // blank field gives 0.
  int value = 0;
  std::size_t i = buffer.find_first_not_of(' ');
  for (; i < buffer.size() && buffer[i] >= '0' && buffer[i] <= '9'; ++i)
    value = value * 10 + (buffer[i] - '0');
  *field.number = value;
}

// Returns true once the cursor has passed the last position, which run treats as leaving the
// field. A refused character changes nothing, not even untouched, so after "-" the first digit
// still clears the field.
bool FieldForm::type_into(const Field& field, Editing& edit, int key) {
  char byte = static_cast<char>(key);
  if (field.number != nullptr) {
    if (byte < '0' || byte > '9') return false;
    // Without this, typing 1 and 2 over "  7" would leave "127".
    if (edit.untouched && edit.pos == 0) edit.buffer.assign(edit.buffer.size(), ' ');
  }
  if (field.upper && byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
  edit.untouched = false;
  const auto pos = static_cast<std::size_t>(edit.pos);
  if (insert_) {
    edit.buffer.insert(pos, 1, byte);
    // The inserted character pushes the rest right and the last one falls off: 5 inserted at the
    // front of "12 " gives "512".
    edit.buffer.resize(static_cast<std::size_t>(field.width));
  } else {
    edit.buffer[pos] = byte;
  }
  ++edit.pos;
  return edit.pos >= field.width;
}

void FieldForm::edit_key(const Field& field, Editing& edit, int key) {
  std::string& buffer = edit.buffer;
  const int last = field.width - 1;
  // Cleared even by keys that only move or do nothing, so a digit typed after them overwrites or
  // inserts. Ctrl+U alone sets it again.
  edit.untouched = false;
  switch (key) {
    case keys::kHome:
      edit.pos = 0;
      break;
    case keys::kEnd: {
      const auto filled = buffer.find_last_not_of(' ');
      // The cursor goes just behind the last character, but no further than the last position; in
      // a blank field it goes to 0.
      edit.pos = filled == std::string::npos ? 0 : std::min(static_cast<int>(filled) + 1, last);
      break;
    }
    case keys::kLeft:
      edit.pos = std::max(edit.pos - 1, 0);
      break;
    case keys::kRight:
      edit.pos = std::min(edit.pos + 1, last);
      break;
    case keys::kCtrlLeft:
      edit.pos = word_left(buffer, edit.pos);
      break;
    case keys::kCtrlRight:
      edit.pos = std::min(next_word(buffer, edit.pos), last);
      break;
    case keys::kBackspace:
      if (edit.pos > 0) remove(buffer, --edit.pos, 1);
      break;
    case keys::kDel:
      remove(buffer, edit.pos, 1);
      break;
    case keys::kCtrlT:
      // The blanks before the next word go too: at position 3, "ab cd ef" becomes "ab ef" padded
      // to the full width.
      remove(buffer, edit.pos, next_word(buffer, edit.pos) - edit.pos);
      break;
    case keys::kCtrlY:
      remove(buffer, edit.pos, field.width - edit.pos);
      break;
    case keys::kCtrlBackspace: {
      const int from = word_left(buffer, edit.pos);
      remove(buffer, from, edit.pos - from);
      edit.pos = from;
      break;
    }
    case keys::kCtrlU:
      buffer = edit.on_entry;
      edit.pos = 0;
      edit.untouched = true;
      break;
    case keys::kIns:
      insert_ = !insert_;
      show_insert_mode();
      break;
    default:
      break;
  }
}

void FieldForm::show_insert_mode() {
  const std::string_view mark = console_texts::kInserting;
  console_.write_at(kInsRow, kInsColumn,
                    insert_ ? std::string(mark) : std::string(mark.size(), ' '));
}

// The outer loop enters a field, the inner one handles its keys until a move is accepted.
FormEnd FieldForm::run() {
  std::size_t index = 0;
  while (index < fields_.size()) {
    // A validation must not add fields to this form, since growing the vector could leave this
    // reference dangling.
    const Field& field = fields_[index];
    Editing edit;
    edit.buffer = formatted(field);
    edit.on_entry = edit.buffer;
    if (field.number != nullptr) edit.entry_number = *field.number;
    if (field.text != nullptr) edit.entry_text = *field.text;
    for (;;) {
      show(field, edit.buffer, console_.colours().pair(2));
      console_.set_cursor(field.row, field.column + edit.pos);
      const int key = console_.wait_key();
      Move move = move_of(key);
      if (move == Move::edit) {
        if (printable(key)) {
          // A character that fills the last position becomes a move here, so it goes through the
          // same storing and validation as Enter.
          if (type_into(field, edit, key)) move = Move::next;
        } else {
          edit_key(field, edit, key);
        }
      }
      if (move == Move::edit) continue;
      if (move == Move::end_escape) {
        // The variable may already hold a refused value from an earlier attempt to leave, so the
        // entry value is written back.
        if (field.number != nullptr) *field.number = edit.entry_number;
        if (field.text != nullptr) *field.text = edit.entry_text;
        show(field, formatted(field), console_.colours().pair(5));
        return FormEnd::escape;
      }
      // Storing has to come first, since the validation takes no argument and can only look at the
      // variable. A refused value stays in the variable while editing goes on.
      store(field, edit.buffer);
      if (field.valid && !field.valid()) {
        edit.buffer = formatted(field);
        edit.pos = 0;
        edit.untouched = true;
        continue;
      }
      show(field, formatted(field), console_.colours().pair(5));
      if (move == Move::end_page) return FormEnd::page_key;
      if (move == Move::next && index + 1 == fields_.size()) {
        // Move::next covers Enter, Tab, Down and a filled field alike, so the key itself is asked.
        // Tab and Down in the last field enter it again.
        if (key == keys::kEnter || printable(key)) return FormEnd::last_field;
      } else if (move == Move::next) {
        ++index;
      } else if (move == Move::previous && index > 0) {
        --index;
      } else if (move == Move::first) {
        index = 0;
      }
      // Entering the same field again takes the value just stored as the new one for Esc and
      // Ctrl+U.
      break;
    }
  }
  // Reached only by a form without fields, which ends without reading a key.
  return FormEnd::last_field;
}

}  // namespace campofix::platform
