/*
 * Builds the repair's paths and finds out what really stands on disk for one company. The path
 * helpers only join program paths or resolve them to host paths. resolve_company uses them to hold
 * the company directory, and only once that hold succeeds does it look at the backup directory and
 * list both. The CompanyDirectories it fills is then the shared state: hold_backup can add the
 * backup hold to it later, and odd_entry searches its list but checks each candidate on disk
 * again.
 */
#include "repair/repair_paths.h"

#include <algorithm>

#include "platform/files/program_path.h"

namespace campofix::repair {

using platform::ProgramPath;

using platform::join_program_path;

std::string backup_directory_path(const std::string& VDIR) {
  return join_program_path(VDIR, kBackupDirectory);
}

std::string backup_copy_path(const std::string& VDIR, const std::string& name) {
  return join_program_path(backup_directory_path(VDIR), name);
}

std::string backup_check_path(const std::string& VDIR, const std::string& name) {
  return join_program_path(join_program_path(VDIR, kCheckedBackupDirectory), name);
}

std::optional<std::string> company_host_path(platform::FileSystem& fs, const std::string& VDIR) {
  auto host = platform::resolve_path(fs, ProgramPath::parse(VDIR));
  if (!host) return std::nullopt;
  return host.value();
}

std::optional<std::string> backup_host_path(platform::FileSystem& fs, const std::string& VDIR) {
  auto host = platform::resolve_path(fs, ProgramPath::parse(backup_directory_path(VDIR)));
  if (!host) return std::nullopt;
  return host.value();
}

namespace {

// The names of `names` equal to another of them ignoring letter case.
std::vector<std::string> spelled_twice(std::vector<std::string> names) {
  // Folds only a to z, so accented bytes compare as they are. Sorting by the folded name puts
  // spellings of one name side by side, which lets the loop below compare neighbours only.
  const auto folded = [](const std::string& name) {
    std::string out = name;
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
  };
  std::sort(names.begin(), names.end(),
            [&](const std::string& a, const std::string& b) { return folded(a) < folded(b); });
  std::vector<std::string> twice;
  // Looking both ways takes in the first and last of a group too: A.DBF, T.DBF, t.dbf gives T.DBF
  // and t.dbf, each once.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const bool before = i > 0 && platform::equal_ignoring_case(names[i - 1], names[i]);
    const bool after =
        i + 1 < names.size() && platform::equal_ignoring_case(names[i], names[i + 1]);
    if (before || after) twice.push_back(names[i]);
  }
  return twice;
}

}  // namespace

namespace {

// Turns a failed hold into the reason the company is passed over. Any code without a case of its
// own counts as no access, not as a missing company.
CompanyPlace place_after(platform::FileSystem& fs, const std::string& company,
                         const platform::Status& failure) {
  switch (failure.code()) {
    case platform::Errc::not_found:
      return CompanyPlace::missing;
    case platform::Errc::not_directory: {
      // A link that was not followed can fail as "not a directory" as well, so the entry itself is
      // looked at to tell it from a plain file.
      auto entry = fs.info(company, platform::Links::not_followed);
      return entry && entry.value().kind == platform::FileKind::link ? CompanyPlace::link
                                                                     : CompanyPlace::missing;
    }
    default:
      return CompanyPlace::no_access;
  }
}

}  // namespace

// May be called repeatedly: an existing hold is kept, and a failure changes nothing, so a call
// after the directory is made can still succeed.
bool hold_backup(platform::FileSystem& fs, CompanyDirectories& directories) {
  if (directories.backup_hold) return true;
  if (!directories.backup) return false;
  auto hold = fs.hold_directory(*directories.backup, platform::Links::not_followed);
  if (!hold) return false;
  directories.backup_hold = std::move(hold).value();
  return true;
}

CompanyDirectories resolve_company(platform::FileSystem& fs, const std::string& VDIR) {
  CompanyDirectories directories;
  directories.VDIR = VDIR;
  const std::optional<std::string> company = company_host_path(fs, VDIR);
  // Here `host` stays empty and `place` keeps its default, missing.
  if (!company) return directories;
  directories.host = *company;
  const platform::Links links = ProgramPath::parse(VDIR).root().empty()
                                    ? platform::Links::not_followed
                                    : platform::Links::follow;
  auto hold = fs.hold_directory(*company, links);
  if (!hold) {
    directories.place = place_after(fs, *company, hold.status());
    return directories;
  }
  directories.place = CompanyPlace::held;
  directories.company_hold = std::move(hold).value();
  // Set only after the hold; while it is empty, odd_entry finds nothing in the company directory.
  directories.company = company;
  directories.backup = backup_host_path(fs, VDIR);
  (void)hold_backup(fs, directories);
  for (const bool in_backup : {false, true}) {
    const std::optional<std::string>& directory =
        in_backup ? directories.backup : directories.company;
    if (!directory) continue;
    auto entries = fs.list(*directory);
    // A directory that cannot be listed, such as a backup not made yet, adds no entries and does
    // not fail the company.
    if (!entries) continue;
    std::vector<std::string> plain;
    for (const platform::DirEntry& entry : entries.value()) {
      if (entry.kind == platform::FileKind::file) {
        if (!in_backup) plain.push_back(entry.name);
        continue;
      }
      directories.odd_entries.push_back(
          {in_backup, entry.name, platform::host_child(*directory, entry.name), entry.kind});
    }
    if (!in_backup) directories.spelled_twice = spelled_twice(std::move(plain));
  }
  return directories;
}

std::optional<TakenName> odd_entry(platform::FileSystem& fs, const CompanyDirectories& directories,
                                   bool in_backup, std::string_view name) {
  const std::optional<std::string>& directory =
      in_backup ? directories.backup : directories.company;
  if (!directory) return std::nullopt;
  // Nothing is returned when the entry is gone or has become a plain file.
  const auto odd = [&](const std::string& found) -> std::optional<TakenName> {
    const std::string host = platform::host_child(*directory, found);
    auto entry = fs.info(host, platform::Links::not_followed);
    if (!entry || entry.value().kind == platform::FileKind::file) return std::nullopt;
    return TakenName{in_backup, found, host, entry.value().kind};
  };
  if (auto exact = odd(std::string(name))) return exact;
  // The exact name was just looked at, so it is skipped here. For T.DBF, a listed directory t.dbf
  // is returned if it still stands; otherwise the search goes on.
  for (const TakenName& entry : directories.odd_entries) {
    if (entry.in_backup != in_backup || entry.name == name ||
        !platform::equal_ignoring_case(entry.name, name)) {
      continue;
    }
    if (auto other = odd(entry.name)) return other;
  }
  return std::nullopt;
}

}  // namespace campofix::repair
