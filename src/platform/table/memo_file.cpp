// Memos are appended at the end of the file, whatever the header says: a next-free
// number below the end would overwrite memos, one above it would leave a gap.
#include "platform/table/memo_file.h"

#include <algorithm>
#include <cstring>

namespace campofix::platform {
namespace {

constexpr std::size_t kWindow = 64 * 1024;
constexpr std::size_t kPendingLimit = 64 * 1024;
constexpr char kEnd = 0x1A;

// Rounds up: 512 bytes take one block, 513 take two, 0 take none.
std::uint64_t blocks_for(std::uint64_t bytes) { return (bytes + kMemoBlock - 1) / kMemoBlock; }

}  // namespace

MemoFile::MemoFile(std::unique_ptr<File> file) : file_(std::move(file)), window_(kWindow) {}

Status MemoFile::load() {
  Result<std::uint64_t> size = file_->size();
  if (!size) return size.status();
  // size_ grows with each write, while loaded_size_ stays as the file was found.
  size_ = loaded_size_ = *size;
  // At least 1, since block 0 is the header. A part-filled last block counts as used: 1025 bytes
  // give block 3.
  next_block_ = std::max<std::uint64_t>(1, blocks_for(size_));
  unsigned char start[8] = {};
  Result<std::size_t> got = file_->read_at(0, start, sizeof start);
  if (!got) return got.status();
  if (*got >= 4) {
    // The top byte is widened first, so that shifting it by 24 cannot reach an int's sign bit.
    stated_next_free_ = start[0] | start[1] << 8 | start[2] << 16 | std::uint64_t{start[3]} << 24;
  }
  foxpro_header_ =
      *got == sizeof start && start[4] == 0 && start[5] == 0 && (start[6] != 0 || start[7] != 0);
  return Status::ok();
}

// A byte already in the window costs no read; otherwise the window is filled anew starting at
// `at`. It may hold less than the caller needs, so scans ask again from where it ends.
Result<bool> MemoFile::load_window(std::uint64_t at) {
  if (at >= size_) return false;
  if (at >= window_offset_ && at < window_offset_ + window_bytes_) return true;
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kWindow, size_ - at));
  Result<std::size_t> got = file_->read_at(at, window_.data(), want);
  if (!got) return got.status();
  if (*got == 0) return false;
  window_offset_ = at;
  window_bytes_ = *got;
  return true;
}

Result<std::uint64_t> MemoFile::span(std::uint64_t block) {
  if (block == 0 || block >= next_block_) return std::uint64_t{0};
  // next_block_ counts buffered memos but size_ does not, so they must reach the disk before the
  // scan.
  if (Status s = write_pending(); !s) return s;
  for (std::uint64_t at = block * kMemoBlock;;) {
    Result<bool> held = load_window(at);
    if (!held) return held.status();
    if (!*held) return blocks_for(size_) - block;
    const char* begin = window_.data() + (at - window_offset_);
    const std::size_t left = window_bytes_ - static_cast<std::size_t>(at - window_offset_);
    if (const void* end = std::memchr(begin, kEnd, left); end != nullptr) {
      const std::uint64_t mark =
          at + static_cast<std::uint64_t>(static_cast<const char*>(end) - begin);
      // A memo of 600 characters at block 3 starts at byte 1536 and has its mark at 2136: 2136 /
      // 512 is 4, and 4 - 3 + 1 gives 2 blocks.
      return mark / kMemoBlock - block + 1;
    }
    at += left;
  }
}

Result<std::string> MemoFile::head(std::uint64_t block, std::size_t count) {
  if (Status s = write_pending(); !s) return s;
  const std::uint64_t at = block * kMemoBlock;
  Result<bool> held = load_window(at);
  if (!held) return held.status();
  if (!*held) return std::string();
  const std::size_t from = static_cast<std::size_t>(at - window_offset_);
  return std::string(window_.data() + from, std::min(count, window_bytes_ - from));
}

Result<std::uint64_t> MemoFile::end_mark_limit() {
  if (Status s = write_pending(); !s) return s;
  for (std::uint64_t end = size_; end > 0;) {
    const std::uint64_t from = end - std::min<std::uint64_t>(end, kWindow);
    Result<bool> held = load_window(from);
    if (!held) return held.status();
    if (!*held) break;
    const std::size_t bytes = static_cast<std::size_t>(
        std::min<std::uint64_t>(end, window_offset_ + window_bytes_) - window_offset_);
    for (std::size_t i = bytes; i > 0; --i) {
      // i is one more than the mark's index, so a mark at byte 2136 gives 2137.
      if (window_[i - 1] == kEnd) return window_offset_ + i;
    }
    end = window_offset_;
  }
  return std::uint64_t{0};
}

Result<std::string> MemoFile::read(std::uint64_t block) {
  if (block == 0 || block >= next_block_) return std::string();
  // Blocks below pending_block_ are on disk already, so reading them leaves the buffer as it is.
  if (!pending_.empty() && block >= pending_block_) {
    if (Status s = write_pending(); !s) return s;
  }
  std::string text;
  std::uint64_t at = block * kMemoBlock;
  for (;;) {
    Result<bool> held = load_window(at);
    if (!held) return held.status();
    if (!*held) break;
    const char* begin = window_.data() + (at - window_offset_);
    const std::size_t left = window_bytes_ - static_cast<std::size_t>(at - window_offset_);
    const void* end = std::memchr(begin, kEnd, left);
    if (end != nullptr) {
      text.append(begin, static_cast<const char*>(end));
      break;
    }
    text.append(begin, left);
    at += left;
  }
  return text;
}

Result<std::uint64_t> MemoFile::append(std::string_view text) {
  // Set only for the first buffered memo; later ones follow it without a gap, so one offset places
  // the whole buffer.
  if (pending_.empty()) pending_block_ = next_block_;
  const std::uint64_t block = next_block_;
  // The two end marks count towards the size: 510 characters fill one block exactly, 511 take two.
  // For 600, 602 bytes are padded with 422 zeros to 1024.
  const std::size_t used = text.size() + 2;
  const std::size_t padded = static_cast<std::size_t>(blocks_for(used) * kMemoBlock);
  pending_.append(text);
  pending_.append(2, kEnd);
  pending_.append(padded - used, '\0');
  next_block_ += padded / kMemoBlock;
  header_stale_ = true;
  if (pending_.size() >= kPendingLimit) {
    if (Status s = write_pending(); !s) return s;
  }
  return block;
}

Status MemoFile::write_pending() {
  if (pending_.empty()) return Status::ok();
  const std::uint64_t offset = pending_block_ * kMemoBlock;
  // A file that ends inside a block is filled up with zeros first: with 1000 bytes and a buffer
  // for block 2 (byte 1024), 24 zeros go in front and the write starts at 1000.
  if (size_ < offset) pending_.insert(0, static_cast<std::size_t>(offset - size_), '\0');
  const std::uint64_t start = std::min(size_, offset);
  if (Status s = file_->write_at(start, pending_.data(), pending_.size()); !s) {
    // Takes the filler out again, so that a retry does not add it twice and shift the memos off
    // their blocks. The memos stay buffered.
    if (size_ < offset) pending_.erase(0, static_cast<std::size_t>(offset - size_));
    return s;
  }
  size_ = start + pending_.size();
  pending_.clear();
  // An empty window matches no offset, so the next read goes to the file.
  window_bytes_ = 0;
  return Status::ok();
}

// The memos go out before the header, so a failed memo write leaves the header's old number in
// place. If the header write fails, header_stale_ stays set and the next flush tries again.
Status MemoFile::flush() {
  if (Status s = write_pending(); !s) return s;
  if (!header_stale_) return Status::ok();
  char next[4];
  // Lowest byte first, the order load() reads: block 258 is written as 02 01 00 00.
  for (int i = 0; i < 4; ++i) next[i] = static_cast<char>((next_block_ >> (8 * i)) & 0xFF);
  if (Status s = file_->write_at(0, next, sizeof next); !s) return s;
  header_stale_ = false;
  return Status::ok();
}

std::string MemoFile::empty_file() {
  // A whole block even though four bytes are used, so that the first memo starts at block 1
  // without filler.
  std::string bytes(kMemoBlock, '\0');
  bytes[0] = 1;
  return bytes;
}

}  // namespace campofix::platform
