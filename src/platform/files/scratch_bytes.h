// The bytes of a file that lives in memory only, kept in blocks: of those the file holds just
// as its model does (the same bytes at the same offsets), none; of the others, a copy. Without
// a model every block is a copy. The model is read as it is needed, one block cached, and must
// not change while this lives. Bytes past the end read as none; a write past the end leaves
// zeros between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/files/file_system.h"

namespace campofix::platform {

class ScratchBytes {
 public:
  static constexpr std::size_t kBlock = 64 * 1024;

  explicit ScratchBytes(std::unique_ptr<File> model) : model_(std::move(model)) {}

  Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t count);
  Status write_at(std::uint64_t offset, const void* data, std::size_t count);
  Status truncate(std::uint64_t size);
  std::uint64_t size() const { return size_; }
  // The blocks held as copies: what this costs beyond one cached block of the model.
  std::size_t blocks_kept() const { return kept_.size(); }

 private:
  // The model's bytes of block `index`: kBlock, fewer where the model ends, none without one.
  Result<const std::string*> model_block(std::uint64_t index);
  // Block `index` as it reads now, kBlock bytes, zeros past the end.
  Result<std::string> current(std::uint64_t index);
  Status write_in_block(std::uint64_t offset, const char* data, std::size_t count);

  std::unique_ptr<File> model_;
  std::uint64_t size_ = 0;
  // Every block not here holds the model's bytes up to the end (the model has them).
  std::map<std::uint64_t, std::string> kept_;
  std::uint64_t cached_index_ = 0;
  bool cached_ = false;
  std::string cache_;
};

}  // namespace campofix::platform
