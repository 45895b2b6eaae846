// The file as the viewer walks it: one current offset that seeks move and reads advance.
// The viewer never holds more of the file than one chunk of a read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/files/file_system.h"
#include "platform/status.h"

namespace campofix::viewer {

enum class SeekFrom { start, current, end };

class SeekableFile {
 public:
  virtual ~SeekableFile() = default;
  // Moves the offset and gives back the new one. A target before offset 0 is refused and
  // the offset stays where it was; a target past the end is allowed (reads there give 0).
  virtual std::int64_t seek(std::int64_t offset, SeekFrom from) = 0;
  // Reads up to `count` bytes at the offset into `buffer` and moves past them. Gives the
  // count read: fewer near the end, 0 at the end, on a failure or for a count below 1.
  virtual std::int64_t read(char* buffer, std::int64_t count) = 0;
};

// Where a seek lands, given the current offset and the file's size (-1 when unknown,
// which refuses seeks from the end): the shared rule of every SeekableFile.
std::int64_t seek_target(std::int64_t current, std::int64_t size, std::int64_t offset,
                         SeekFrom from);

// The real file, opened read-only and shared through the FileSystem (a host path).
class RealFile final : public SeekableFile {
 public:
  static platform::Result<std::unique_ptr<SeekableFile>> open(platform::FileSystem& fs,
                                                              const std::string& host_path);
  explicit RealFile(std::unique_ptr<platform::File> file) : file_(std::move(file)) {}

  std::int64_t seek(std::int64_t offset, SeekFrom from) override;
  std::int64_t read(char* buffer, std::int64_t count) override;

 private:
  std::unique_ptr<platform::File> file_;
  std::int64_t offset_ = 0;
};

}  // namespace campofix::viewer
