/*
 * Moves each block of an in-memory file between three states. A block in neither map is read from
 * the model; write_in_block makes it a full copy in kept_ once it gets bytes unlike the model's;
 * thin_out_before turns copies behind the writing into runs in sparse_, and current puts such a
 * block together again. No block is in both maps at once. Model reads go through one cached block,
 * so a pointer from model_block holds only until its next call.
 */
#include "platform/files/scratch_bytes.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace campofix::platform {

// A copy counts as a whole block even where the file ends inside it; the maps' own overhead and
// the cached model block are left out.
std::size_t ScratchBytes::bytes_kept() const {
  std::size_t bytes = kept_.size() * kBlock;
  for (const auto& [index, sparse] : sparse_) {
    bytes += sparse.runs.size() * sizeof(Run) + sparse.bytes.size();
  }
  return bytes;
}

Result<const std::string*> ScratchBytes::model_block(std::uint64_t index) {
  if (cached_ && cached_index_ == index) return &cache_;
  // Cleared before the cache is overwritten, so that a read failing halfway does not leave a
  // partial block to be taken for a good one.
  cached_ = false;
  cache_.assign(model_ ? kBlock : 0, '\0');
  std::size_t done = 0;
  // A read may give fewer bytes than asked, so only a read of 0 counts as the model's end. Without
  // a model the cache is empty and the loop does not run.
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

// With size_ 65636, block 0 has 65536 valid bytes, block 1 has 100 and block 2 has none.
std::size_t ScratchBytes::valid_in(std::uint64_t index) const {
  const std::uint64_t start = index * kBlock;
  return size_ > start ? static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size_ - start))
                       : 0;
}

Result<std::string> ScratchBytes::current(std::uint64_t index) {
  if (const auto kept = kept_.find(index); kept != kept_.end()) return kept->second;
  std::string block(kBlock, '\0');
  const std::size_t valid = valid_in(index);
  const auto sparse = sparse_.find(index);
  if (valid == 0) return block;
  auto model = model_block(index);
  if (!model) return model.status();
  const std::string& bytes = *model.value();
  // A block in neither map matched the model up to the end, so the model must still have those
  // bytes. A sparse block may reach past the model's end, as its runs cover that part.
  if (sparse == sparse_.end() && bytes.size() < valid) return Status(Errc::io);  // it changed
  std::memcpy(block.data(), bytes.data(), std::min(valid, bytes.size()));
  if (sparse != sparse_.end()) {
    std::size_t from = 0;
    for (const Run& run : sparse->second.runs) {
      std::memcpy(block.data() + run.at, sparse->second.bytes.data() + from, run.length);
      from += run.length;
    }
  }
  return block;
}

// Preconditions: the bytes lie in one block and start at or before the end.
Status ScratchBytes::write_in_block(std::uint64_t offset, const char* data, std::size_t count) {
  const std::uint64_t index = offset / kBlock;
  const std::size_t at = static_cast<std::size_t>(offset % kBlock);
  auto kept = kept_.find(index);
  // Bytes equal to the model's need no storing while the block is in neither map; only the end may
  // move. A write reaching past the model's end fails the size test and makes a copy.
  if (kept == kept_.end() && sparse_.count(index) == 0) {
    auto model = model_block(index);
    if (!model) return model.status();
    const std::string& bytes = *model.value();
    if (bytes.size() >= at + count && bytes.compare(at, count, data, count) == 0) {
      size_ = std::max(size_, offset + count);
      return {};
    }
  }
  if (kept == kept_.end()) {
    auto block = current(index);
    if (!block) return block.status();
    // Dropped only after current() has read the runs into the full block.
    sparse_.erase(index);
    kept = kept_.emplace(index, std::move(block.value())).first;
  }
  std::memcpy(kept->second.data() + at, data, count);
  size_ = std::max(size_, offset + count);
  return {};
}

Status ScratchBytes::thin_out_before(std::uint64_t index) {
  // Collected first, because the loop below erases from kept_.
  std::vector<std::uint64_t> passed;
  for (auto kept = kept_.lower_bound(thinned_below_); kept != kept_.end() && kept->first < index;
       ++kept) {
    passed.push_back(kept->first);
  }
  // A block behind this mark is not looked at again, even if it is written later. If a model read
  // fails below, the blocks not yet reached stay whole copies, which still read correctly.
  thinned_below_ = std::max(thinned_below_, index);
  for (const std::uint64_t block : passed) {
    auto model = model_block(block);
    if (!model) return model.status();
    const std::string& was = *model.value();
    const std::string& is = kept_.at(block);
    const std::size_t valid = valid_in(block);
    // The runs where the bytes differ, those less than a run's own cost apart taken as one.
    std::vector<std::pair<std::size_t, std::size_t>> runs;  // from, to
    for (std::size_t at = 0; at < valid; ++at) {
      if (at < was.size() && is[at] == was[at]) continue;
      // A Run takes 4 bytes. Differences at 10 and 14 lie 3 apart (14 - 11) and become one run of
      // 5 bytes, costing 9 instead of 10; one at 20 would start a new run.
      if (!runs.empty() && at - runs.back().second <= sizeof(Run)) {
        runs.back().second = at + 1;
      } else {
        runs.emplace_back(at, at + 1);
      }
    }
    Sparse sparse;
    std::size_t cost = runs.size() * sizeof(Run);
    for (const auto& [from, to] : runs) cost += to - from;
    // This limit also keeps a run's length within 16 bits, as no run can be longer than 16384. One
    // byte changed in every 100 gives about 655 runs at 5 bytes each, some 3275, and becomes
    // sparse.
    if (cost > kBlock / 4) continue;  // kept whole: the runs would cost more than they save
    for (const auto& [from, to] : runs) {
      sparse.runs.push_back(
          {static_cast<std::uint16_t>(from), static_cast<std::uint16_t>(to - from)});
      sparse.bytes.append(is, from, to - from);
    }
    // `is` refers to this copy, so it may go only once the runs have taken their bytes.
    kept_.erase(block);
    sparse_.emplace(block, std::move(sparse));
  }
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
    } else if (sparse_.count(index) != 0) {
      auto block = current(index);
      if (!block) return block.status();
      std::memcpy(out + done, block.value().data() + in_block, piece);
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
  // Returns before any growth, so an empty write past the end does not lengthen the file.
  if (count == 0) return {};
  // Fills the gap with zeros first, since write_in_block needs its start at or before the end.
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
  // A file is written in order, but for its first bytes: what lies before this write is
  // likely done with.
  return thin_out_before(offset / kBlock);
}

Status ScratchBytes::truncate(std::uint64_t size) {
  if (size < size_) {
    // Rounded up, so the block holding the cut stays: a size of 65636 gives 2, and blocks 0 and 1
    // remain.
    const std::uint64_t first_gone = (size + kBlock - 1) / kBlock;
    kept_.erase(kept_.lower_bound(first_gone), kept_.end());
    sparse_.erase(sparse_.lower_bound(first_gone), sparse_.end());
    // What a later growth shows again past the end is zeros.
    const std::uint64_t last = size / kBlock;
    // Rebuilt while size_ still has its old value, on which current() depends. A last block in
    // neither map needs no work here, as growth writes its zeros through write_in_block.
    if (sparse_.count(last) != 0) {
      auto block = current(last);
      if (!block) return block.status();
      sparse_.erase(last);
      kept_.emplace(last, std::move(block.value()));
    }
    if (const auto kept = kept_.find(last); kept != kept_.end()) {
      const std::size_t from = static_cast<std::size_t>(size % kBlock);
      std::fill(kept->second.begin() + static_cast<std::ptrdiff_t>(from), kept->second.end(), '\0');
    }
    size_ = size;
    return {};
  }
  const std::string zeros(kBlock, '\0');
  // write_in_block moves size_ on by each piece. Writing real zeros, rather than just raising
  // size_, keeps the model's bytes from showing in the new part.
  while (size_ < size) {
    const std::size_t piece =
        static_cast<std::size_t>(std::min<std::uint64_t>(size - size_, kBlock - size_ % kBlock));
    if (Status written = write_in_block(size_, zeros.data(), piece); !written) return written;
  }
  return {};
}

}  // namespace campofix::platform
