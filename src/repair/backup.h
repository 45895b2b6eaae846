// A whole-or-nothing copy of one file into a directory (the backup copies, and the memo
// put back when a replacement fails): written under kBackupPart, private until complete,
// flushed and verified byte for byte (copy_verified, which clones or copies in the kernel
// where it can), given the source's owner, group, mode, access list and modification time
// as far as the running user may (as cp -p), then renamed to its own name and the
// directory synced. On success the name holds the complete copy; on failure it holds what
// it held before. Nothing a rename has put in place is removed again: when the flush of the
// directory fails after it, the copy is there, said not to be durable yet (it may not
// outlast a power cut), and the caller decides what that means.
#pragma once

#include <optional>
#include <string>

#include "platform/files/file_system.h"
#include "platform/progress.h"
#include "platform/status.h"
#include "repair/replacement.h"

namespace campofix::repair {

// How the backup copies of a conversion were made (copy_into), when it took them: the
// table's and, with a memo file, the memo file's.
struct BackupMethods {
  std::optional<platform::CopyMethod> table;
  std::optional<platform::CopyMethod> memo;
};

// A copy in place: how it was made (a clone shares the source's blocks until either
// changes), and whether its directory was flushed after the rename.
struct CopiedInto {
  platform::CopyMethod method = platform::CopyMethod::read_write;
  bool durable = true;
};

// Copies host path `from` to `directory` + `name` (replacing a file of that name); the copy
// and its verification are told to `progress` (may be null), the copy checked on `threads`
// threads (platform::copy_verified).
platform::Result<CopiedInto> copy_into(platform::FileSystem& fs, const std::string& from,
                                       const std::string& directory, const std::string& name,
                                       platform::Progress* progress = nullptr, int threads = 1);

// The backup copies of one conversion: the memo file's first (when the table has one), so
// that the table's name in the backup directory always means a whole backup. `failed` names
// the file whose copy failed (files.memo or files.table); the backup directory is then as it
// was, but for a whole copy whose directory could not be flushed after its rename. Only the file
// system is used (and `progress`, which may be null): the copies may be taken on a thread of
// their own, and checked on `threads`.
struct BackupOutcome {
  BackupMethods methods;
  std::optional<std::string> failed;
};
BackupOutcome take_backups(platform::FileSystem& fs, const TableFiles& files,
                           platform::Progress* progress = nullptr, int threads = 1);

}  // namespace campofix::repair
