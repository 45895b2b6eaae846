/*
 * Turns a path into a directory descriptor and a last name for the *at calls, and opens the
 * descriptors that holds keep. A hold enters its descriptor's number in a table shared with the
 * object that made it, so lookups can start from it until the hold is destroyed. The table only
 * lends the number; the hold closes it.
 */
#include "platform/files/posix_held_directories.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/files/errno_status.h"

namespace campofix::platform {
namespace {

// The descriptor of a held directory, given back when the hold ends.
class HeldDirectory : public Hold {
 public:
  HeldDirectory(std::shared_ptr<HeldPaths<int>> held, const std::string& path, Descriptor fd)
      : held_(std::move(held)), fd_(std::move(fd)), id_(held_->add(path, fd_.get())) {}
  // The entry goes first: fd_ closes after this body, so no lookup finds a closed descriptor.
  ~HeldDirectory() override { held_->remove(id_); }
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;

 private:
  std::shared_ptr<HeldPaths<int>> held_;
  Descriptor fd_;
  std::uint64_t id_;
};

}  // namespace

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) reset(other.release());
  return *this;
}

int Descriptor::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

void Descriptor::reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

Result<Place> PosixHeldDirectories::place_of(const std::string& path) const {
  const HeldPaths<int>::Found found = held_->find(path);
  Place place;
  if (!found.handle) {
    place.name = path;
    return place;
  }
  place.held = true;
  place.directory = *found.handle;
  if (found.below.empty()) {
    place.name = ".";
    return place;
  }
  for (std::size_t i = 0; i < found.below.size(); ++i) {
    const std::string& name = found.below[i];
    // O_NOFOLLOW does not stop "..", which would climb out of the hold; the last component is
    // checked too.
    if (name == "..") return Status(Errc::invalid, EINVAL);
    if (i + 1 == found.below.size()) break;
    const int next =
        ::openat(place.directory, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) return status_from_errno(errno);
    // Closes the previous step's descriptor, now that openat has used it. For a/b/c below the
    // hold, a closes once b is open, and c is left as the name.
    place.walked.reset(next);
    place.directory = next;
  }
  place.name = found.below.back();
  return place;
}

Result<std::unique_ptr<Hold>> PosixHeldDirectories::hold(const std::string& path, Links links) {
  auto place = place_of(path);
  if (!place) return place.status();
  const int follow = links == Links::follow && !place->held ? 0 : O_NOFOLLOW;
  // With O_DIRECTORY an unfollowed link fails here; O_PATH and O_NOFOLLOW alone would open the
  // link itself.
  Descriptor fd(
      ::openat(place->directory, place->name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | follow));
  if (fd.get() < 0) return status_from_errno(errno);
  return std::unique_ptr<Hold>(std::make_unique<HeldDirectory>(held_, path, std::move(fd)));
}

}  // namespace campofix::platform
