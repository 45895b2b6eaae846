/*
 * Routes calls by the last name in the path: a path ending in the scratch name is served from
 * files_, most others go to the wrapped file system or are refused. A creating open makes a
 * ScratchBytes, stores it in files_ and hands out a ScratchFile that shares it, and later opens of
 * that path find the same bytes. The model is looked up only in that creating open, so expect_like
 * has to come before it.
 */
#include "platform/files/scratch_file_system.h"

#include "platform/files/file_copy.h"
#include "platform/files/program_path.h"
#include "platform/files/scratch_bytes.h"

namespace campofix::platform {
namespace {

// One open of a file in memory; every open of it shares its bytes.
class ScratchFile : public File {
 public:
  explicit ScratchFile(std::shared_ptr<ScratchBytes> bytes) : bytes_(std::move(bytes)) {}
  Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t count) override {
    return bytes_->read_at(offset, buffer, count);
  }
  Status write_at(std::uint64_t offset, const void* data, std::size_t count) override {
    return bytes_->write_at(offset, data, count);
  }
  Result<std::uint64_t> size() override { return bytes_->size(); }
  Status truncate(std::uint64_t size) override { return bytes_->truncate(size); }
  Status sync() override { return {}; }

 private:
  // Shared with files_, so the bytes outlive a remove for as long as a ScratchFile still holds
  // them.
  std::shared_ptr<ScratchBytes> bytes_;
};

// The view points into `path` and is good only while that string lives. "a/t" gives "t", and a
// path without a slash gives itself.
std::string_view last_name(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string_view(path)
                                    : std::string_view(path).substr(slash + 1);
}

}  // namespace

ScratchFileSystem::ScratchFileSystem(FileSystem& inner, std::string scratch_name)
    : ReadOnlyFileSystem(inner), inner_(inner), scratch_name_(std::move(scratch_name)) {}

ScratchFileSystem::~ScratchFileSystem() = default;

void ScratchFileSystem::expect_like(const std::string& path, const std::string& model) {
  // Any other name is ignored without an error; a second call for the same path replaces its
  // model.
  if (scratch(path)) models_[path] = model;
}

std::unique_ptr<File> ScratchFileSystem::model_for(const std::string& path) {
  for (const auto& [made, model] : models_) {
    if (!equal_ignoring_case(made, path)) continue;
    auto file = inner_.open(model, OpenMode::read_shared);
    // A model that does not open is passed over, and with none left the new file simply starts
    // without one.
    if (file) return std::move(file.value());
  }
  return nullptr;
}

bool ScratchFileSystem::scratch(const std::string& path) const {
  return equal_ignoring_case(last_name(path), scratch_name_);
}

Result<std::unique_ptr<File>> ScratchFileSystem::open(const std::string& path, OpenMode mode) {
  if (!scratch(path)) {
    if (read_only_mode(mode)) return inner_.open(path, mode);
    return Status(Errc::access);
  }
  auto found = files_.find(path);
  if (creating_mode(mode)) {
    if (found != files_.end() && new_only_mode(mode)) return Status(Errc::exists);
    auto bytes = std::make_shared<ScratchBytes>(model_for(path));
    // A new object, not a truncation: a ScratchFile opened earlier keeps the old bytes, which
    // later opens no longer reach.
    files_[path] = bytes;
    return std::unique_ptr<File>(std::make_unique<ScratchFile>(bytes));
  }
  if (found == files_.end()) return Status(Errc::not_found);
  return std::unique_ptr<File>(std::make_unique<ScratchFile>(found->second));
}

FileKind ScratchFileSystem::kind(const std::string& path) {
  if (!scratch(path)) return ReadOnlyFileSystem::kind(path);
  // Unlike info, this does not look at the disk for a scratch name.
  return files_.count(path) != 0 ? FileKind::file : FileKind::none;
}

Result<std::vector<DirEntry>> ScratchFileSystem::list(const std::string& directory) {
  Result<std::vector<DirEntry>> entries = ReadOnlyFileSystem::list(directory);
  if (!entries) return entries;
  for (const auto& [path, bytes] : files_) {
    // Only direct children count. For "a", "a/t" is added; "ab/t" fails at path[1], and "a/b/t"
    // has a further slash.
    if (path.size() > directory.size() && path.starts_with(directory) &&
        (directory.ends_with('/') || path[directory.size()] == '/') &&
        path.find('/', directory.size() + 1) == std::string::npos) {
      entries.value().push_back({std::string(last_name(path)), FileKind::file});
    }
  }
  return entries;
}

Status ScratchFileSystem::remove(const std::string& path) {
  if (!scratch(path)) return ReadOnlyFileSystem::remove(path);
  // The model is forgotten even when no file was made and the answer is not_found.
  std::erase_if(models_, [&](const auto& entry) { return equal_ignoring_case(entry.first, path); });
  return files_.erase(path) != 0 ? Status() : Status(Errc::not_found);
}

Result<CopyMethod> ScratchFileSystem::copy_contents(File& from, File& to, Meter* meter) {
  if (Status s = copy_by_reading(from, to, meter); !s) return s;
  return CopyMethod::read_write;
}

Result<FileInfo> ScratchFileSystem::info(const std::string& path, Links links) {
  // What the disk holds under the scratch name shows until one is made here: a link there
  // refuses the run the dry run stands for.
  if (!scratch(path) || files_.count(path) == 0) return ReadOnlyFileSystem::info(path, links);
  FileInfo found;
  found.kind = FileKind::file;
  found.mode = 0600;
  return found;
}

}  // namespace campofix::platform
