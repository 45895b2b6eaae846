/*
 * Computes a row's visible slice and the highlight's first row.
 */
#include "viewer/viewer_state.h"

namespace campofix::viewer {

namespace {

constexpr int kHighlightStart = 7;

}  // namespace

// Returning early keeps substr from throwing on a start past the end.
std::string_view ViewerState::visible(int i) const {
  const std::string& text = TEXT_ARRAY[static_cast<std::size_t>(i - 1)].text;
  const auto first = static_cast<std::size_t>(COL_OFFSET - 1);
  if (first >= text.size()) return {};
  return std::string_view(text).substr(first, static_cast<std::size_t>(page_width()));
}

// With 8 page rows the last is 7, so 4 is returned.
int ViewerState::highlight_start() const {
  return kHighlightStart < highlight_last() ? kHighlightStart : page_rows() / 2;
}

}  // namespace campofix::viewer
