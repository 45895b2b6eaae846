/*
 * Makes the replacement memo file, either an empty one or a copy with a recomputed next free block
 * in its first four bytes, and tells whether a given file is such a copy. The build and the later
 * check both take their patch from the original's size through mend_patch() and compare through
 * patched(), so they agree on what a mend is. A failed read travels as a Status and a difference
 * as false, until build_mended_memo() turns a failed build into a phrase.
 */
#include "repair/memo_mend.h"

#include <algorithm>
#include <memory>

#include "platform/files/file_copy.h"
#include "platform/files/program_path.h"
#include "platform/table/memo_file.h"
#include "repair/repair_texts.h"
#include "repair/temporary_files.h"

namespace campofix::repair {
namespace {

using platform::Status;

constexpr std::size_t kChunk = std::size_t{1} << 20;

// Lowest byte first, whatever the host's order: block 5 gives 05 00 00 00.
std::string next_free_bytes(std::uint64_t block) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i)
    bytes[static_cast<std::size_t>(i)] = static_cast<char>((block >> (8 * i)) & 0xFF);
  return bytes;
}

// The copy `to` is `from` with `patch` over its first bytes (the file made longer to hold it).
platform::Result<bool> patched(platform::File& from, platform::File& to, const std::string& patch) {
  const auto size = from.size();
  if (!size) return size.status();
  const auto found_size = to.size();
  if (!found_size) return found_size.status();
  // An original shorter than the patch grows to the patch's length: from 2 bytes, 4 are expected.
  if (found_size.value() != std::max<std::uint64_t>(size.value(), patch.size())) return false;
  const auto expected = std::make_unique_for_overwrite<char[]>(kChunk);
  const auto found = std::make_unique_for_overwrite<char[]>(kChunk);
  for (std::uint64_t at = 0; at < found_size.value(); at += kChunk) {
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, found_size.value() - at));
    // How much of this chunk the original fills. The inner min keeps the unsigned subtraction from
    // wrapping once `at` is past its end. Bytes beyond the original can only be the patch's, so
    // the loop below fills what this read leaves unset in the buffer.
    const std::size_t original = static_cast<std::size_t>(
        std::min<std::uint64_t>(count, size.value() - std::min(size.value(), at)));
    auto got = platform::read_full(from, at, expected.get(), original);
    if (!got) return got.status();
    // A short read of the original is an error, since nothing can then be compared; a short read
    // of the copy counts as a difference.
    if (got.value() != original) return Status(platform::Errc::io);
    for (std::size_t i = 0; i < patch.size(); ++i) {
      if (i >= at && i < at + count) expected[i - at] = patch[i];
    }
    got = platform::read_full(to, at, found.get(), count);
    if (!got) return got.status();
    if (got.value() != count || !std::equal(expected.get(), expected.get() + count, found.get())) {
      return false;
    }
  }
  return true;
}

std::string mend_patch(std::uint64_t size) { return next_free_bytes(mended_next_free(size)); }

Status made_with_next_free(platform::FileSystem& fs, const std::string& memo,
                           const std::string& to) {
  auto source = fs.open(memo, platform::OpenMode::read_shared);
  if (!source) return source.status();
  const auto size = source.value()->size();
  if (!size) return size.status();
  auto target = fs.open(to, platform::OpenMode::create_new);
  if (!target) return target.status();
  platform::File& copy = *target.value();
  if (auto copied = fs.copy_contents(*source.value(), copy, nullptr); !copied)
    return copied.status();
  // Worked out from the source's size, the same figure next_free_mend_of() starts from.
  const std::string patch = mend_patch(size.value());
  if (Status s = copy.write_at(0, patch.data(), patch.size()); !s) return s;
  if (Status s = copy.sync(); !s) return s;
  // Read back from what the host holds of it once synced.
  const platform::Result<bool> same = patched(*source.value(), copy, patch);
  if (!same) return same.status();
  // A copy that reads back different is reported as an I/O failure.
  return same.value() ? Status::ok() : Status(platform::Errc::io);
}

Status made_new(platform::FileSystem& fs, const std::string& to) {
  auto target = fs.open(to, platform::OpenMode::create_new);
  if (!target) return target.status();
  const std::string bytes = platform::MemoFile::empty_file();
  if (Status s = target.value()->write_at(0, bytes.data(), bytes.size()); !s) return s;
  return target.value()->sync();
}

}  // namespace

std::uint64_t mended_next_free(std::uint64_t size) {
  // Rounds up, so a partly filled last block counts as used: with 512-byte blocks, 2560 bytes give
  // 5 and 2561 give 6. An empty file gives 1, never block 0, where the header is.
  return std::max<std::uint64_t>(1, (size + platform::kMemoBlock - 1) / platform::kMemoBlock);
}

platform::Result<bool> next_free_mend_of(platform::FileSystem& fs, const std::string& mended,
                                         const std::string& original) {
  auto from = fs.open(original, platform::OpenMode::read_shared);
  if (!from) return from.status();
  auto to = fs.open(mended, platform::OpenMode::read_shared);
  if (!to) return to.status();
  const auto size = from.value()->size();
  if (!size) return size.status();
  return patched(*from.value(), *to.value(), mend_patch(size.value()));
}

std::string build_mended_memo(platform::FileSystem& fs, const std::string& directory,
                              const std::string& memo, const DamageMends& mends) {
  const std::string to = platform::host_child(directory, std::string(kMendedMemo));
  // `memo` is opened only for the copy, so it may be missing when a new file is made.
  const Status made = mends.new_memo ? made_new(fs, to) : made_with_next_free(fs, memo, to);
  return made ? std::string() : std::string(texts::why_failed(made.code()));
}

}  // namespace campofix::repair
