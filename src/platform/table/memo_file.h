// A dBASE III memo file (.dbt): 512-byte blocks, block 0 the header with the next free
// block in bytes 0-3, each memo from a block boundary up to its first 0x1A. Reads go
// through a small window of the file and appends through a small buffer, so a memo file
// is never held whole; only the one memo asked for is. Owns its File.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_system.h"

namespace campofix::platform {

inline constexpr std::uint64_t kMemoBlock = 512;

// The format a memo file's bytes show: dBASE III's (the engine's own), or another program's
// found beside a dBASE III table: dBASE IV and later, whose memos each begin with FF FF 08 00,
// or FoxPro, whose header gives its block size, big-endian, in bytes 6-7 (bytes 4-7 are zero
// in dBASE III's).
enum class MemoFormat { dbase3, dbase4, foxpro };

class MemoFile {
 public:
  explicit MemoFile(std::unique_ptr<File> file);

  Status load();  // takes the file's size and header; call once before anything else
  std::uint64_t loaded_size() const { return loaded_size_; }
  // The next free block as the header said when loaded; 0 when the file is too short to say.
  std::uint64_t stated_next_free() const { return stated_next_free_; }
  // The loaded size in whole blocks, a last one not filled counted.
  std::uint64_t blocks() const { return (loaded_size_ + kMemoBlock - 1) / kMemoBlock; }
  // The header, when loaded, is a FoxPro memo file's (see MemoFormat).
  bool foxpro_header() const { return foxpro_header_; }

  // The blocks the memo at `block` spans, the one that holds its end mark included; up to the
  // end of the file when it has none. 0 for block 0 and past the end.
  Result<std::uint64_t> span(std::uint64_t block);
  // The first `count` bytes at `block` (fewer at the end of the file).
  Result<std::string> head(std::uint64_t block, std::size_t count);
  // Just past the file's last 0x1A, 0 when it has none: a memo that starts at or past it runs
  // to the end of the file without its end mark. Read backwards from the end.
  Result<std::uint64_t> end_mark_limit();

  // The memo that starts at `block`: empty for block 0 (the header) and for a block at or
  // past the end of the file; a memo without its end mark runs to the end of the file.
  Result<std::string> read(std::uint64_t block);

  // Appends `text` (and its 0x1A 0x1A) at the end of the file; the block where it starts.
  Result<std::uint64_t> append(std::string_view text);

  // Writes out buffered memos and the header's next free block.
  Status flush();
  Status sync() { return file_->sync(); }
  // The file, still open (and locked when it was); the MemoFile is unusable afterwards.

  // A new memo file's bytes: the header block, next free block 1.
  static std::string empty_file();

 private:
  Status write_pending();
  // The window holding byte `at` (before the end of the file); false at the end.
  Result<bool> load_window(std::uint64_t at);

  std::unique_ptr<File> file_;
  std::uint64_t size_ = 0;        // bytes on disk
  std::uint64_t next_block_ = 1;  // where the next memo goes
  std::uint64_t loaded_size_ = 0;
  std::uint64_t stated_next_free_ = 0;
  bool foxpro_header_ = false;
  bool header_stale_ = false;
  std::vector<char> window_;
  std::uint64_t window_offset_ = 0;
  std::size_t window_bytes_ = 0;
  std::string pending_;  // whole blocks from block pending_block_ on
  std::uint64_t pending_block_ = 0;
};

}  // namespace campofix::platform
