// The screen the program draws on: rows x columns of cells, each a code page 850 byte and
// a colour byte (foreground bits 0-3, background bits 4-7). It is the truth; a Terminal
// only presents it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace campofix::platform {

struct Cell {
  std::uint8_t byte = ' ';
  std::uint8_t colour = 0x07;
  bool operator==(const Cell&) const = default;
};

class Screen {
 public:
  Screen(int rows, int columns);
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  bool contains(int row, int column) const;
  const Cell& at(int row, int column) const;  // a blank cell outside the screen
  void put(int row, int column, Cell cell);   // ignored outside the screen

  // Tests read the screen back: a row's bytes, and its colour bytes.
  std::string text_row(int row) const;
  std::vector<std::uint8_t> colour_row(int row) const;

 private:
  int rows_;
  int columns_;
  std::vector<Cell> cells_;
  Cell outside_;
};

}  // namespace campofix::platform
