// Operations built on FileSystem that several rooms need.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_system.h"

namespace campofix::platform {

// Names of the plain files of `directory` (host path) matching `pattern` ("*" and "?",
// letter case ignored); no directories, no links, no hidden names (leading "."), sorted
// ignoring letter case. A directory that cannot be listed gives the listing's failure.
Result<std::vector<std::string>> list_matching(FileSystem& fs, const std::string& directory,
                                               std::string_view pattern);

bool wildcard_match(std::string_view pattern, std::string_view name);  // case ignored

// Copies `from` to `to` (host paths; a plain file `to` is replaced, and nothing else under
// that name, a link above all, is ever written through: Errc::exists), by the file
// system's cheapest way (FileSystem::copy_contents), flushes it and its directory to disk,
// lets the host forget the copy's cached pages, and reads both back to check they are
// equal: where the host drops them, the copy is read from the disk. A quick copy found
// unequal is made once more by reads and writes. Gives how the checked copy was made. On
// any failure the partial copy is removed and the failure returned (Errc::io: unequal). The
// copy and its reading back are told to `progress` (may be null) as Step::copy and
// Step::verification; the check reads on `threads` threads (as same_bytes).
Result<CopyMethod> copy_verified(FileSystem& fs, const std::string& from, const std::string& to,
                                 Progress* progress = nullptr, int threads = 1);

// True when the files at host paths `a` and `b` hold the same bytes, read in fixed chunks;
// the bytes compared go to `meter` (may be null). A large file is read in as many parts as
// `threads`, each on a thread of its own (the files' reads, and the meter, must then take
// calls from several threads at once).
Result<bool> same_bytes(FileSystem& fs, const std::string& a, const std::string& b,
                        Meter* meter = nullptr, int threads = 1);

// Gives `path` the owner, group and permission bits of `original` (and with `with_time`
// its modification time) as far as the running user may: a user who may not give the
// file away still gives it the group where it may. Fails when any of them differs after.
Status keep_attributes(FileSystem& fs, const FileInfo& original, const std::string& path,
                       bool with_time);

// Gives `to` the access list of `from` (a POSIX ACL beyond the permission bits), as cp -p
// does; where neither has one nothing is changed. Other extended attributes are not copied.
Status keep_access_list(FileSystem& fs, const std::string& from, const std::string& to);

// Creates, or empties, a log file of the working directory (the run log, error.log). An
// operator may have made its name a link to keep the log elsewhere: a link that belongs to
// the running user or to root is followed. A link of anyone else is taken for a planted
// one and never followed: it is removed as a name and a new plain file made in its place.
// A new file gets the host's default access, or with LogAccess::owner_only none for group
// and others from its first byte (a file made in place of a planted link always so); a
// file already there, a followed link's target above all, keeps its own.
enum class LogAccess { host_default, owner_only };
Result<std::unique_ptr<File>> create_log_file(FileSystem& fs, const std::string& path,
                                              LogAccess access);
// As create_log_file, but a file already there keeps its bytes, to be added to; one is
// made when there is none.
Result<std::unique_ptr<File>> continue_log_file(FileSystem& fs, const std::string& path,
                                                LogAccess access);

// Whole-file helpers for small files (logs, tests).
Result<std::string> read_whole(FileSystem& fs, const std::string& path);
Status write_whole(FileSystem& fs, const std::string& path, std::string_view bytes);

}  // namespace campofix::platform
