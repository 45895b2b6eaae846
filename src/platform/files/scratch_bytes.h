// The bytes of a file that lives in memory only, kept in blocks: of those the file holds just
// as its model does (the same bytes at the same offsets), none; of those written to last, a
// copy; of those the writing has gone past, only the runs of bytes that differ from the model,
// where they are few. Without a model every block is a copy. The model is read as it is
// needed, one block cached, and must not change while this lives. Bytes past the end read as
// none; a write past the end leaves zeros between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
  // What this holds beyond one cached block of the model: the blocks held as copies, and
  // the bytes of all it holds.
  std::size_t blocks_kept() const { return kept_.size(); }
  std::size_t bytes_kept() const;

 private:
  // A block the writing has gone past, as the model's bytes but for runs of others.
  struct Run {
    std::uint16_t at;
    std::uint16_t length;
  };
  struct Sparse {
    std::vector<Run> runs;  // in order, apart
    std::string bytes;      // of every run, one after another
  };

  // The model's bytes of block `index`: kBlock, fewer where the model ends, none without one.
  Result<const std::string*> model_block(std::uint64_t index);
  // Block `index` as it reads now, kBlock bytes, zeros past the end.
  Result<std::string> current(std::uint64_t index);
  // The bytes of block `index` that hold data now.
  std::size_t valid_in(std::uint64_t index) const;
  Status write_in_block(std::uint64_t offset, const char* data, std::size_t count);
  // The copied blocks before `index` that the writing went past become sparse where that
  // saves memory.
  Status thin_out_before(std::uint64_t index);

  std::unique_ptr<File> model_;
  std::uint64_t size_ = 0;
  // Every block in neither map holds the model's bytes up to the end (the model has them);
  // a sparse one holds them where no run covers it.
  std::map<std::uint64_t, std::string> kept_;
  std::map<std::uint64_t, Sparse> sparse_;
  std::uint64_t thinned_below_ = 0;  // the blocks before it have been looked at
  std::uint64_t cached_index_ = 0;
  bool cached_ = false;
  std::string cache_;
};

}  // namespace campofix::platform
