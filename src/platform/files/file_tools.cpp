// How the tools work: a listing keeps the plain, visible files whose names match the
// wildcard (letter case ignored) and sorts them by their letters folded, then by their
// bytes, so two listings of one directory always come in the same order. A verified copy
// lets the file system make the target's bytes its cheapest way (copy_contents), syncs the
// file, drops its cached pages and syncs its directory, then reads both back chunk by chunk
// and compares them, so the check reads what the disk holds where the host lets the cache
// go. A clone or kernel copy that came out different is made again by reads and writes and
// checked again; on any failure a target it made is removed again, and a copy onto the
// source itself is refused before it could empty it.
// The whole-file helpers are for small files only.
#include "platform/files/file_tools.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/files/file_copy.h"
#include "platform/files/program_path.h"

namespace campofix::platform {

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 20;
// Below this a file is compared on one thread: more would cost more to start than save.
constexpr std::uint64_t kBytesForParts = std::uint64_t{32} << 20;

unsigned char lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Folded order first, raw bytes to break ties, so the order is total and repeatable.
bool before_ignoring_case(const std::string& a, const std::string& b) {
  auto folded = [](unsigned char x, unsigned char y) { return lower(x) < lower(y); };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), folded)) return true;
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), folded)) return false;
  return a < b;
}

std::string parent_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The path with "." and empty components dropped, for telling two spellings of one name.
std::string normalized(const std::string& path) {
  std::string out = path.rfind('/', 0) == 0 ? "/" : "";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = std::min(path.find('/', start), path.size());
    std::string_view part(path.data() + start, end - start);
    if (!part.empty() && part != ".") {
      if (!out.empty() && out.back() != '/') out += '/';
      out += part;
    }
    start = end + 1;
  }
  return out;
}

// One copy of `from` at `to`, by the file system's own way or, with `by_reading`, by reads
// and writes; synced, and its cached pages dropped so that the check reads the disk.
Result<CopyMethod> copy_once(FileSystem& fs, const std::string& from, const std::string& to,
                             bool by_reading, bool& created, Progress* progress) {
  StepMeter meter(progress, Step::copy);
  auto source = fs.open(from, OpenMode::read_shared);
  if (!source) return source.status();
  // A plain file in the way is replaced as a name; anything else (a link above all) is
  // never written through, and the exclusive create refuses it.
  if (auto entry = fs.info(to, Links::not_followed);
      entry && entry.value().kind == FileKind::file) {
    if (Status removed = fs.remove(to); !removed) return removed;
  }
  auto target = fs.open(to, OpenMode::create_new);
  if (!target) return target.status();
  created = true;
  Result<CopyMethod> method = CopyMethod::read_write;
  if (by_reading) {
    if (Status copied = copy_by_reading(*source.value(), *target.value(), &meter); !copied) {
      return copied;
    }
  } else {
    method = fs.copy_contents(*source.value(), *target.value(), &meter);
    if (!method) return method.status();
  }
  if (Status synced = target.value()->sync(); !synced) return synced;
  target.value()->drop_cached();
  return method;
}

Status verified(FileSystem& fs, const std::string& from, const std::string& to, Progress* progress,
                int threads) {
  if (Status synced = fs.sync_directory(parent_of(to)); !synced) return synced;
  StepMeter meter(progress, Step::verification);
  const Result<bool> same = same_bytes(fs, from, to, &meter, threads);
  if (!same) return same.status();
  return same.value() ? Status::ok() : Status(Errc::io);
}

}  // namespace

bool wildcard_match(std::string_view pattern, std::string_view name) {
  // Greedy with one backtrack point: the last "*" seen and where it began to match.
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

Result<std::vector<std::string>> list_matching(FileSystem& fs, const std::string& directory,
                                               std::string_view pattern) {
  std::vector<std::string> names;
  auto entries = fs.list(directory);
  if (!entries) return entries.status();
  for (const DirEntry& entry : entries.value()) {
    if (entry.kind != FileKind::file || entry.name.empty() || entry.name[0] == '.') continue;
    if (wildcard_match(pattern, entry.name)) names.push_back(entry.name);
  }
  std::sort(names.begin(), names.end(), before_ignoring_case);
  return names;
}

namespace {

// Bytes `begin` to `end` of both files equal; the last part runs to the files' ends. The
// bytes compared are added to `compared`, and its sum goes to `meter` (may be null).
Result<bool> same_part(File& a, File& b, std::uint64_t begin, std::uint64_t end, std::size_t chunk,
                       std::atomic<std::uint64_t>& compared, Meter* meter, std::uint64_t size) {
  const auto expected = std::make_unique_for_overwrite<char[]>(chunk);
  const auto actual = std::make_unique_for_overwrite<char[]>(chunk);
  for (std::uint64_t offset = begin; offset < end;) {
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, end - offset));
    auto x = read_full(a, offset, expected.get(), want);
    if (!x) return x.status();
    auto y = read_full(b, offset, actual.get(), want);
    if (!y) return y.status();
    if (x.value() != y.value() || std::memcmp(expected.get(), actual.get(), x.value()) != 0) {
      return false;
    }
    if (x.value() == 0) return true;
    offset += x.value();
    const std::uint64_t done = compared.fetch_add(x.value()) + x.value();
    if (meter != nullptr) meter->at(done, size);
  }
  return true;
}

}  // namespace

Result<bool> same_bytes(FileSystem& fs, const std::string& a, const std::string& b, Meter* meter,
                        int threads) {
  auto first = fs.open(a, OpenMode::read_shared);
  if (!first) return first.status();
  auto second = fs.open(b, OpenMode::read_shared);
  if (!second) return second.status();
  const auto size = first.value()->size();
  const std::uint64_t told = size ? size.value() : 0;
  constexpr std::uint64_t kNoEnd = ~std::uint64_t{0};
  std::atomic<std::uint64_t> compared{0};
  if (threads <= 1 || !size || size.value() < kBytesForParts) {
    // A small file needs no large buffers (nor their cost of mapping, once per table).
    const std::size_t chunk = size ? std::min<std::uint64_t>(kChunk, size.value() + 1) : kChunk;
    return same_part(*first.value(), *second.value(), 0, kNoEnd, chunk, compared, meter, told);
  }
  // In parts of whole chunks, each on a thread of its own; the first part that is not the
  // same (or could not be read) decides, as one reader from the start would find it.
  const std::uint64_t chunks = (size.value() + kChunk - 1) / kChunk;
  const std::size_t parts = static_cast<std::size_t>(threads);
  std::vector<Result<bool>> same(parts, Result<bool>(true));
  std::vector<std::thread> readers;
  for (std::size_t p = 0; p < parts; ++p) {
    const std::uint64_t begin = chunks * p / parts * kChunk;
    const std::uint64_t end = p + 1 == parts ? kNoEnd : chunks * (p + 1) / parts * kChunk;
    readers.emplace_back([&, p, begin, end] {
      same[p] =
          same_part(*first.value(), *second.value(), begin, end, kChunk, compared, meter, told);
    });
  }
  for (std::thread& reader : readers) reader.join();
  for (const Result<bool>& part : same) {
    if (!part || !part.value()) return part;
  }
  return true;
}

Result<CopyMethod> copy_verified(FileSystem& fs, const std::string& from, const std::string& to,
                                 Progress* progress, int threads) {
  // Copying a file onto itself would empty it before reading it.
  if (normalized(from) == normalized(to)) return Status(Errc::invalid);
  bool created = false;
  Result<CopyMethod> method = copy_once(fs, from, to, false, created, progress);
  Status status = method ? verified(fs, from, to, progress, threads) : method.status();
  // A quick copy that came out other than its source is made again the plain way.
  if (status.code() == Errc::io && method && method.value() != CopyMethod::read_write) {
    method = copy_once(fs, from, to, true, created, progress);
    status = method ? verified(fs, from, to, progress, threads) : method.status();
  }
  if (!status && created && fs.remove(to)) {
    (void)fs.sync_directory(parent_of(to));
  }
  if (!status) return status;
  return method;
}

Status keep_attributes(FileSystem& fs, const FileInfo& original, const std::string& path,
                       bool with_time) {
  Status failure = fs.set_owner(path, original.owner, original.group);
  if (!failure) (void)fs.set_owner(path, FileSystem::kUnchanged, original.group);
  // After the owner: a change of owner clears the set-user and set-group bits.
  if (Status mode = fs.set_mode(path, original.mode); !mode && failure) failure = mode;
  if (original.attributes != 0) {
    if (Status kept = fs.set_attributes(path, original.attributes); !kept && failure)
      failure = kept;
  }
  if (with_time) {
    if (Status time = fs.set_modified(path, original.modified_ns); !time && failure) failure = time;
  }
  auto now = fs.info(path, Links::not_followed);
  if (!now) return now.status();
  const FileInfo& kept = now.value();
  const bool same = kept.owner == original.owner && kept.group == original.group &&
                    kept.mode == original.mode && kept.attributes == original.attributes &&
                    (!with_time || kept.modified_ns == original.modified_ns);
  if (same) return Status::ok();
  return failure ? Status(Errc::access, EPERM) : failure;
}

namespace {

bool planted_link(FileSystem& fs, const std::string& path) {
  auto entry = fs.info(path, Links::not_followed);
  if (!entry || entry.value().kind != FileKind::link) return false;
  const std::uint32_t owner = entry.value().owner;
  return owner != fs.running_user() && owner != 0;
}

Result<std::unique_ptr<File>> replace_planted_link(FileSystem& fs, const std::string& path) {
  if (Status removed = fs.remove(path); !removed) return removed;
  return fs.open(path, OpenMode::create_new);
}

OpenMode creation(LogAccess access) {
  return access == LogAccess::owner_only ? OpenMode::create_private : OpenMode::create;
}

}  // namespace

Status keep_access_list(FileSystem& fs, const std::string& from, const std::string& to) {
  auto list = fs.access_list(from);
  if (!list) return list.status();
  auto now = fs.access_list(to);
  if (now && now.value() == list.value()) return Status::ok();
  return fs.set_access_list(to, list.value());
}

Result<std::unique_ptr<File>> create_log_file(FileSystem& fs, const std::string& path,
                                              LogAccess access) {
  if (planted_link(fs, path)) return replace_planted_link(fs, path);
  return fs.open(path, creation(access));
}

Result<std::unique_ptr<File>> continue_log_file(FileSystem& fs, const std::string& path,
                                                LogAccess access) {
  if (planted_link(fs, path)) return replace_planted_link(fs, path);
  auto file = fs.open(path, OpenMode::read_write);
  if (file || file.status().code() != Errc::not_found) return file;
  return fs.open(path, creation(access));
}

Result<std::string> read_whole(FileSystem& fs, const std::string& path) {
  auto file = fs.open(path, OpenMode::read_shared);
  if (!file) return file.status();
  std::string bytes;
  char buffer[8192];
  for (;;) {
    auto got = file.value()->read_at(bytes.size(), buffer, sizeof buffer);
    if (!got) return got.status();
    if (got.value() == 0) return bytes;
    bytes.append(buffer, got.value());
  }
}

Status write_whole(FileSystem& fs, const std::string& path, std::string_view bytes) {
  auto file = fs.open(path, OpenMode::create);
  if (!file) return file.status();
  if (Status written = file.value()->write_at(0, bytes.data(), bytes.size()); !written)
    return written;
  return file.value()->sync();
}

}  // namespace campofix::platform
