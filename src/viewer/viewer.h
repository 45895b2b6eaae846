// The report viewer: a full-screen, read-only view of a text file with CR LF line ends,
// moved through by byte offsets, one page in memory. The driver calls it with the run
// log's name after the run, with the colour setting "b/w".
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/console/console.h"
#include "platform/files/file_system.h"
#include "platform/status.h"
#include "viewer/seekable_file.h"

namespace campofix::viewer {

// The window: first and last screen row, first and last screen column. A value not given
// is 0, 0, the console's last row and its last column.
struct ViewWindow {
  std::optional<int> TOP;
  std::optional<int> LEFT;
  std::optional<int> BOTTOM;
  std::optional<int> RIGHT;
};

// Opens the file to show, read-only; a failure when it can't.
using FileOpener =
    std::function<platform::Result<std::unique_ptr<SeekableFile>>(const std::string& path)>;

// Shows TEXT_FILE (a program path, taken relative to the working directory) until Esc.
// Returns at once, drawing nothing and saying nothing, when the file cannot be opened, or
// when the console or the window is smaller than 5 rows by 20 columns or leaves the
// console. When the terminal changes size the viewer takes the new one (layout.h). The
// cursor shape is given back on every way out; the screen stays as the viewer last drew it.
void READTEXT(platform::Console& console, platform::FileSystem& fs, const std::string& TEXT_FILE,
              const ViewWindow& window = {});

// The same over any opener: tests and benchmarks count what the viewer reads.
void READTEXT(platform::Console& console, const FileOpener& open, const std::string& TEXT_FILE,
              const ViewWindow& window = {});

}  // namespace campofix::viewer
