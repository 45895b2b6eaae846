/*
 * Stores the cells row by row in one array and bounds-checks positions, so one off the screen
 * reads as a blank and writes nothing. The row readers go through at and give an empty result for
 * a row that does not exist.
 */
#include "platform/console/screen.h"

#include <cstddef>

namespace campofix::platform {

namespace {
// A size of zero or less becomes 1, so the screen holds at least one cell.
int at_least_one(int n) { return n < 1 ? 1 : n; }
}  // namespace

// cells_ is sized from the clamped rows_ and columns_, so both must stay declared before it in the
// class.
Screen::Screen(int rows, int columns)
    : rows_(at_least_one(rows)),
      columns_(at_least_one(columns)),
      cells_(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(columns_)) {}

bool Screen::contains(int row, int column) const {
  return row >= 0 && row < rows_ && column >= 0 && column < columns_;
}

const Cell& Screen::at(int row, int column) const {
  if (!contains(row, column)) return outside_;
  // On 80 columns, row 2, column 5 is cell 2 * 80 + 5 = 165.
  return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                static_cast<std::size_t>(column)];
}

void Screen::put(int row, int column, Cell cell) {
  if (!contains(row, column)) return;
  cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
         static_cast<std::size_t>(column)] = cell;
}

std::string Screen::text_row(int row) const {
  std::string text;
  if (row < 0 || row >= rows_) return text;
  text.reserve(static_cast<std::size_t>(columns_));
  for (int c = 0; c < columns_; ++c) text.push_back(static_cast<char>(at(row, c).byte));
  return text;
}

std::vector<std::uint8_t> Screen::colour_row(int row) const {
  std::vector<std::uint8_t> colours;
  if (row < 0 || row >= rows_) return colours;
  colours.reserve(static_cast<std::size_t>(columns_));
  for (int c = 0; c < columns_; ++c) colours.push_back(at(row, c).colour);
  return colours;
}

}  // namespace campofix::platform
