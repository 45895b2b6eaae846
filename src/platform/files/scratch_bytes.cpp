#include "platform/files/scratch_bytes.h"

#include <algorithm>
#include <cstring>

namespace campofix::platform {

Result<const std::string*> ScratchBytes::model_block(std::uint64_t index) {
  if (cached_ && cached_index_ == index) return &cache_;
  cached_ = false;
  cache_.assign(model_ ? kBlock : 0, '\0');
  std::size_t done = 0;
  while (done < cache_.size()) {
    auto got = model_->read_at(index * kBlock + done, cache_.data() + done, cache_.size() - done);
    if (!got) return got.status();
    if (got.value() == 0) break;
    done += got.value();
  }
  cache_.resize(done);
  cached_ = true;
  cached_index_ = index;
  return &cache_;
}

Result<std::string> ScratchBytes::current(std::uint64_t index) {
  if (const auto kept = kept_.find(index); kept != kept_.end()) return kept->second;
  std::string block(kBlock, '\0');
  const std::uint64_t start = index * kBlock;
  const std::size_t valid =
      size_ > start ? static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size_ - start)) : 0;
  if (valid == 0) return block;
  auto model = model_block(index);
  if (!model) return model.status();
  if (model.value()->size() < valid) return Status(Errc::io);  // the model changed
  std::memcpy(block.data(), model.value()->data(), valid);
  return block;
}

// Preconditions: the bytes lie in one block and start at or before the end.
Status ScratchBytes::write_in_block(std::uint64_t offset, const char* data, std::size_t count) {
  const std::uint64_t index = offset / kBlock;
  const std::size_t at = static_cast<std::size_t>(offset % kBlock);
  auto kept = kept_.find(index);
  if (kept == kept_.end()) {
    auto model = model_block(index);
    if (!model) return model.status();
    const std::string& bytes = *model.value();
    if (bytes.size() >= at + count && bytes.compare(at, count, data, count) == 0) {
      size_ = std::max(size_, offset + count);
      return {};
    }
    auto block = current(index);
    if (!block) return block.status();
    kept = kept_.emplace(index, std::move(block.value())).first;
  }
  std::memcpy(kept->second.data() + at, data, count);
  size_ = std::max(size_, offset + count);
  return {};
}

Result<std::size_t> ScratchBytes::read_at(std::uint64_t offset, void* buffer, std::size_t count) {
  if (offset >= size_) return std::size_t{0};
  const std::size_t total =
      static_cast<std::size_t>(std::min<std::uint64_t>(count, size_ - offset));
  auto* out = static_cast<char*>(buffer);
  for (std::size_t done = 0; done < total;) {
    const std::uint64_t at = offset + done;
    const std::uint64_t index = at / kBlock;
    const std::size_t in_block = static_cast<std::size_t>(at % kBlock);
    const std::size_t piece = std::min(total - done, kBlock - in_block);
    if (const auto kept = kept_.find(index); kept != kept_.end()) {
      std::memcpy(out + done, kept->second.data() + in_block, piece);
    } else {
      auto model = model_block(index);
      if (!model) return model.status();
      if (model.value()->size() < in_block + piece) return Status(Errc::io);  // the model changed
      std::memcpy(out + done, model.value()->data() + in_block, piece);
    }
    done += piece;
  }
  return total;
}

Status ScratchBytes::write_at(std::uint64_t offset, const void* data, std::size_t count) {
  if (count == 0) return {};
  if (offset > size_) {
    if (Status grown = truncate(offset); !grown) return grown;
  }
  const auto* bytes = static_cast<const char*>(data);
  for (std::size_t done = 0; done < count;) {
    const std::uint64_t at = offset + done;
    const std::size_t piece =
        std::min(count - done, kBlock - static_cast<std::size_t>(at % kBlock));
    if (Status written = write_in_block(at, bytes + done, piece); !written) return written;
    done += piece;
  }
  return {};
}

Status ScratchBytes::truncate(std::uint64_t size) {
  if (size < size_) {
    const std::uint64_t first_gone = (size + kBlock - 1) / kBlock;
    kept_.erase(kept_.lower_bound(first_gone), kept_.end());
    // What a later growth shows again past the end is zeros.
    if (const auto last = kept_.find(size / kBlock); last != kept_.end()) {
      const std::size_t from = static_cast<std::size_t>(size % kBlock);
      std::fill(last->second.begin() + static_cast<std::ptrdiff_t>(from), last->second.end(), '\0');
    }
    size_ = size;
    return {};
  }
  const std::string zeros(kBlock, '\0');
  while (size_ < size) {
    const std::size_t piece =
        static_cast<std::size_t>(std::min<std::uint64_t>(size - size_, kBlock - size_ % kBlock));
    if (Status written = write_in_block(size_, zeros.data(), piece); !written) return written;
  }
  return {};
}

}  // namespace campofix::platform
