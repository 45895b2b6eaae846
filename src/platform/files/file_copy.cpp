/*
 * Copies a file in chunks of up to 1 MiB: copy_by_reading fills a buffer through read_full and
 * writes it at the same offset until a read brings nothing. FileSystem::copy_contents falls back
 * on it.
 */
#include "platform/files/file_copy.h"

#include <algorithm>
#include <memory>

namespace campofix::platform {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;

}  // namespace

Result<std::size_t> read_full(File& file, std::uint64_t offset, char* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    // A read may bring less than was asked, so the rest is asked for again; only 0 bytes mean the
    // end.
    auto got = file.read_at(offset + done, buffer + done, count - done);
    if (!got) return got.status();
    if (got.value() == 0) break;
    done += got.value();
  }
  return done;
}

Status copy_by_reading(File& from, File& to, Meter* meter) {
  const auto size = from.size();
  // A 100-byte file gets a buffer of 101 bytes and an empty one a buffer of 1, never of 0. The
  // size only sets the buffer; the end is found by reading.
  const std::size_t chunk = size ? std::min<std::uint64_t>(kChunk, size.value() + 1) : kChunk;
  const auto buffer = std::make_unique_for_overwrite<char[]>(chunk);
  std::uint64_t offset = 0;
  for (;;) {
    auto got = read_full(from, offset, buffer.get(), chunk);
    if (!got) return got.status();
    if (got.value() == 0) return Status::ok();
    if (Status written = to.write_at(offset, buffer.get(), got.value()); !written) return written;
    // The disk writes the copy while the rest is read, not all of it at the sync.
    to.start_writeback(offset, got.value());
    offset += got.value();
    if (meter != nullptr) meter->at(offset, size ? size.value() : 0);
  }
}

Result<CopyMethod> FileSystem::copy_contents(File& from, File& to, Meter* meter) {
  if (Status copied = copy_by_reading(from, to, meter); !copied) return copied;
  return CopyMethod::read_write;
}

std::string_view copy_method_name(CopyMethod method) {
  switch (method) {
    case CopyMethod::clone:
      return "clone";
    case CopyMethod::kernel:
      return "kernel";
    case CopyMethod::read_write:
      return "read/write";
  }
  return "read/write";
}

}  // namespace campofix::platform
