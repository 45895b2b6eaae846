// The memo file's mends (DamageMends::memo), made beside it as kMendedMemo for the caller to
// put in place by one rename, so that a kill at any moment leaves the original memo file or
// the mended one: its next free block set at the end of the file (the file's bytes copied its
// cheapest way, bytes 0-3 written, flushed and read back: every other byte the original's), or
// a new, empty memo file where the memo file is missing. Only the file system is used.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files/file_system.h"
#include "repair/damage_mends.h"

namespace campofix::repair {

// The next free block a mend gives a memo file of `size` bytes: the block after its end, where
// every writer that trusts the header then appends.
std::uint64_t mended_next_free(std::uint64_t size);

// The mend of the memo file at host path `memo` (unused for a new one) as kMendedMemo in the
// host directory `directory`. Empty when it is made, else why not (a run-log phrase); the
// caller removes the file made unless it puts it to use.
std::string build_mended_memo(platform::FileSystem& fs, const std::string& directory,
                              const std::string& memo, const DamageMends& mends);

// Whether the file at host path `mended` holds what the mend of its next free block makes of
// the memo file at `original`, byte for byte (how a restore, and a conversion cut short after
// it put the memo file in place, tell the mend from a memo file written since).
platform::Result<bool> next_free_mend_of(platform::FileSystem& fs, const std::string& mended,
                                         const std::string& original);

}  // namespace campofix::repair
