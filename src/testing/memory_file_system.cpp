// Every file and directory is a Node shared by pointer, so an open file keeps working after
// it is renamed or removed, as on POSIX. Each Node carries two states: the current one and
// the one a power cut would leave; File::sync and sync_directory copy one onto the other.
#include "testing/memory_file_system.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "platform/files/held_paths.h"

namespace campofix::platform {

// What a path leads to, without its own name: the name is the key in the parent's map, so a rename
// moves a pointer and leaves the Node untouched. Open files, locks and holds point at the same
// Node, and a change made through one is seen by the others.
struct MemoryFileSystem::Node {
  bool directory = false;
  std::string link;  // a link's target, a path from the root; empty for files and directories
  std::string bytes;
  // What the last sync copied from bytes; write_at and truncate leave it alone, so the two differ
  // between a write and the next sync.
  std::string durable_bytes;
  std::map<std::string, std::shared_ptr<Node>> entries;
  // Holds the same child Nodes as entries, not copies. Owner, group, mode, time and access list
  // have one state per Node, so changes to them appear in a durable snapshot without any sync.
  std::map<std::string, std::shared_ptr<Node>> durable_entries;
  // Tested only in open_status, for modes that can write; a file already open for writing stays
  // writable when this is set.
  bool read_only = false;
  // One flag for file locks and directory locks alike. It does not say who took it, so whoever
  // sets it has to clear it.
  bool locked = false;
  Holders open_elsewhere = Holders::none;  // by another process, with no lock
  std::uint32_t owner = 0;
  std::uint32_t group = 0;
  std::uint32_t mode = 0644;
  std::int64_t modified_ns = 0;
  std::string access_list;

  bool is_link() const { return !link.empty(); }
  FileKind kind() const {
    return directory ? FileKind::directory : is_link() ? FileKind::link : FileKind::file;
  }
};

// The user that new entries belong to and that ownership checks compare with; user 0 passes every
// such check.
struct MemoryFileSystem::User {
  std::uint32_t user = 0;
  std::uint32_t group = 0;
};

// Kept behind a shared pointer because a HeldDirectory takes its own path out when it is
// destroyed, which may be after the file system was moved or destroyed.
struct MemoryFileSystem::Holds {
  HeldPaths<std::shared_ptr<Node>> paths;
};

// Shared by the file system and its open files: the hooks, and the one lock every call takes,
// so that several threads may use one tree (the hooks run under it, and may call in again).
struct MemoryFileSystem::Hook {
  std::function<void()> after_mutation;
  std::function<void(std::size_t)> after_write;
  std::function<void()> before_call;
  std::recursive_mutex lock;
  // Called with the lock held and after the change is made, so a hook that takes a snapshot sees
  // the finished call.
  void run() const {
    if (after_mutation) after_mutation();
  }
  // Called before the path is looked up, so whatever the hook moves or removes is already in
  // effect for the call that follows.
  void before() const {
    if (before_call) before_call();
  }
};

namespace {

using Node = MemoryFileSystem::Node;
using Components = std::vector<std::string>;

// The modes the host gives under umask 022: new files, private files, and directories (a
// directory made with a mode gets no more than that under the same umask).
constexpr std::uint32_t kFileMode = 0644;
constexpr std::uint32_t kPrivateFileMode = 0600;
// Also the mask for make_directory: a requested 0777 becomes 0755, and 0700 stays 0700.
constexpr std::uint32_t kDirectoryMode = 0755;

// Works on the text alone, before any link is looked at: "/a/./b/../c" gives a, c, and "link/../x"
// gives x beside the link, not beside its target. A ".." at the root is dropped, and "" or "/"
// gives no parts, which callers take as the root.
Components split(const std::string& path) {
  Components parts;
  std::size_t start = 0;
  // With start equal to the size, as after a trailing "/", the last part is empty and is skipped;
  // start then passes the size and the loop ends.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  return parts;
}

constexpr int kMaxLinks = 8;  // more on one lookup is a loop (ELOOP)

// Declared ahead because walk and followed call each other. Both count into the same links, so the
// limit covers a whole lookup, links inside link targets included.
Result<std::shared_ptr<Node>> walk(const std::shared_ptr<Node>& root, const Components& parts,
                                   std::size_t count, bool follow_last, int& links);

// The node a link leads to, through further links.
Result<std::shared_ptr<Node>> followed(const std::shared_ptr<Node>& root,
                                       std::shared_ptr<Node> node, int& links) {
  while (node->is_link()) {
    // Counts before following: the eighth link is still followed and the ninth fails, which is
    // what ends two links that point at each other.
    if (++links > kMaxLinks) return Status(Errc::io, ELOOP);
    const Components target = split(node->link);
    // Targets start from the root, not from the link's directory. A link at the end of the target
    // is followed inside this walk, so the node that comes back is not a link.
    auto next = walk(root, target, target.size(), true, links);
    if (!next) return next;
    node = next.value();
  }
  return node;
}

// The node named by the first `count` components; links on the way followed, the last
// one only when `follow_last`.
Result<std::shared_ptr<Node>> walk(const std::shared_ptr<Node>& root, const Components& parts,
                                   std::size_t count, bool follow_last, int& links) {
  std::shared_ptr<Node> node = root;
  for (std::size_t i = 0; i < count; ++i) {
    // Tested before each lookup, so "file/x" gives not_directory and not not_found. With a count
    // of 0 the loop is skipped and the root is returned.
    if (!node->directory) return Status(Errc::not_directory);
    auto it = node->entries.find(parts[i]);
    if (it == node->entries.end()) return Status(Errc::not_found);
    node = it->second;
    // For "a/l" with two components, a is followed whatever the flag says, and l only when
    // follow_last is set.
    if (i + 1 < count || follow_last) {
      auto target = followed(root, node, links);
      if (!target) return target;
      node = target.value();
    }
  }
  return node;
}

// The directory holding the last component; the root for an empty path is refused by callers.
Result<std::shared_ptr<Node>> find_parent(const std::shared_ptr<Node>& root,
                                          const Components& parts) {
  // The last component is not looked up, so it may be missing: creating and renaming rely on that.
  // The parent itself is followed if it is a link. The test for empty parts keeps size() - 1 from
  // wrapping to a huge count.
  int links = 0;
  auto parent = walk(root, parts, parts.empty() ? 0 : parts.size() - 1, true, links);
  if (parent && !parent.value()->directory) return Status(Errc::not_directory);
  return parent;
}

// For the setup calls: it looks from the root without regard to holds, and turns a missing name, a
// file in the middle of the path and a link loop all into nullptr.
std::shared_ptr<Node> find(const std::shared_ptr<Node>& root, const Components& parts,
                           bool follow_last = true) {
  int links = 0;
  auto node = walk(root, parts, parts.size(), follow_last, links);
  return node ? node.value() : nullptr;
}

// A copy in which the chosen state (current or durable) becomes both states. The durable
// tree can hold a directory inside itself after unsynced renames; `path` cuts such loops.
std::shared_ptr<Node> copy_tree(const Node& from, bool durable, std::set<const Node*>& path) {
  // The lock flag and open_elsewhere are not copied, so nothing in the copy is locked or in use by
  // another process.
  auto copy = std::make_shared<Node>();
  copy->directory = from.directory;
  copy->link = from.link;
  copy->read_only = from.read_only;
  copy->owner = from.owner;
  copy->group = from.group;
  copy->mode = from.mode;
  copy->modified_ns = from.modified_ns;
  copy->access_list = from.access_list;
  copy->bytes = durable ? from.durable_bytes : from.bytes;
  copy->durable_bytes = copy->bytes;
  path.insert(&from);
  for (const auto& [name, child] : durable ? from.durable_entries : from.entries) {
    // Say /a and /b are durable. Move b into a and sync a, move b back, then move a into b and
    // sync b: now each is a durable entry of the other. The copy goes root, a, b and skips the
    // inner a.
    if (path.count(child.get()) != 0) continue;
    copy->entries[name] = copy_tree(*child, durable, path);
  }
  // Only the ancestors of the current node stay in the set. A file that is durable under two
  // names, after a rename with just the new directory synced, is therefore copied under both.
  path.erase(&from);
  copy->durable_entries = copy->entries;
  return copy;
}

// An open file with no position of its own: every read and write gives its offset. It shares the
// Node with other opens of the same file, so they see each other's writes at once, and it shares
// the Hook so that its lock outlives the file system object.
class MemoryFile : public File {
 public:
  using Hook = MemoryFileSystem::Hook;
  MemoryFile(std::shared_ptr<Node> node, std::shared_ptr<Hook> hook, bool writable, bool locked)
      : node_(std::move(node)), hook_(std::move(hook)), writable_(writable), locked_(locked) {}
  ~MemoryFile() override {
    const std::lock_guard held(hook_->lock);
    // Only an open in a locking mode clears the flag; closing any other handle must not release a
    // lock that someone else holds.
    if (locked_) node_->locked = false;
  }

  Result<std::size_t> read_at(std::uint64_t offset, void* buffer, std::size_t count) override {
    const std::lock_guard held(hook_->lock);
    const std::string& bytes = node_->bytes;
    // Reading at or past the end gives 0 bytes, not an error. The test also keeps the subtraction
    // below from wrapping. For a file of 10 bytes, offset 8 and count 5 give 2 bytes.
    if (offset >= bytes.size()) return std::size_t{0};
    std::size_t n = std::min<std::uint64_t>(count, bytes.size() - offset);
    std::memcpy(buffer, bytes.data() + offset, n);
    return n;
  }

  // The hooks run after the bytes have changed and before the caller gets the status, so a hook
  // can take the state between a write and its sync.
  Status write_at(std::uint64_t offset, const void* data, std::size_t count) override {
    const std::lock_guard held(hook_->lock);
    Status status = write(offset, data, count);
    if (hook_->after_write) hook_->after_write(count);
    hook_->run();
    return status;
  }

  Result<std::uint64_t> size() override {
    const std::lock_guard held(hook_->lock);
    return std::uint64_t{node_->bytes.size()};
  }

  // Shortens or grows the file, new bytes being zero; exactly kMaxFileSize is allowed. A refused
  // call changes nothing but still runs the mutation hook. The durable bytes keep their old length
  // until sync.
  Status truncate(std::uint64_t size) override {
    const std::lock_guard held(hook_->lock);
    Status status = writable_ ? Status::ok() : Status(Errc::access);
    if (status && size > MemoryFileSystem::kMaxFileSize) status = Status(Errc::no_space);
    if (status) node_->bytes.resize(size);
    hook_->run();
    return status;
  }

  Status sync() override {
    const std::lock_guard held(hook_->lock);
    // Covers the bytes only. A new file that was synced is still absent from a durable snapshot
    // until sync_directory ran on its directory.
    node_->durable_bytes = node_->bytes;
    hook_->run();
    return Status::ok();
  }

 private:
  // Needs the lock held by the caller. It either writes all the bytes or changes nothing.
  Status write(std::uint64_t offset, const void* data, std::size_t count) {
    if (!writable_) return Status(Errc::access);
    // Compared in two steps so that offset + count cannot wrap. At offset kMaxFileSize there are 0
    // bytes left, so a count of 1 is refused.
    if (offset > MemoryFileSystem::kMaxFileSize ||
        count > MemoryFileSystem::kMaxFileSize - offset) {
      return Status(Errc::no_space);
    }
    if (count == 0) return Status::ok();  // as pwrite: writing nothing does not extend the file
    std::string& bytes = node_->bytes;
    // A write past the end fills the gap with zeros: 2 bytes at offset 6 of a 4-byte file make it
    // 8 long, with bytes 4 and 5 zero.
    if (bytes.size() < offset + count) bytes.resize(offset + count);
    std::memcpy(bytes.data() + offset, data, count);
    return Status::ok();
  }

  std::shared_ptr<Node> node_;
  std::shared_ptr<Hook> hook_;
  bool writable_;
  bool locked_;
};

}  // namespace

// The root is reached through root_ and not through an entry, so both snapshots begin at it
// without it having to be synced anywhere.
MemoryFileSystem::MemoryFileSystem()
    : root_(std::make_shared<Node>()),
      hook_(std::make_shared<Hook>()),
      user_(std::make_shared<User>()),
      holds_(std::make_shared<Holds>()) {
  root_->directory = true;
  root_->mode = 0755;
}
// Unsynced directory renames can leave a directory among its own durable descendants, a
// loop of shared pointers; emptying every directory breaks it. Open files keep their bytes.
MemoryFileSystem::~MemoryFileSystem() {
  std::vector<std::shared_ptr<Node>> pending;
  // A file system that was moved from has no root, and nothing is left to take apart.
  if (root_) pending.push_back(root_);
  while (!pending.empty()) {
    std::shared_ptr<Node> node = std::move(pending.back());
    pending.pop_back();
    // Both maps are emptied once their directories are queued. A directory reached a second time
    // through a loop has nothing left to queue, so the work ends, and queued directories stay
    // alive until their turn.
    for (auto* entries : {&node->entries, &node->durable_entries}) {
      for (auto& [name, child] : *entries) {
        if (child->directory) pending.push_back(child);
      }
      entries->clear();
    }
  }
}
// The source is left with null pointers, the lock's owner among them, so afterwards it can only be
// destroyed or assigned to.
MemoryFileSystem::MemoryFileSystem(MemoryFileSystem&&) noexcept = default;
MemoryFileSystem& MemoryFileSystem::operator=(MemoryFileSystem&& other) noexcept {
  MemoryFileSystem old(std::move(*this));  // its destructor breaks the loops of the old tree
  root_ = std::move(other.root_);
  hook_ = std::move(other.hook_);
  user_ = std::move(other.user_);
  holds_ = std::move(other.holds_);
  return *this;
}

// Does not follow links: a file or link standing in the path is replaced by a new directory. Each
// level is entered in both maps, which makes the whole chain durable. Runs no hooks.
void MemoryFileSystem::add_directory(const std::string& path) {
  const std::lock_guard held(hook_->lock);
  std::shared_ptr<Node> node = root_;
  for (const std::string& part : split(path)) {
    std::shared_ptr<Node>& child = node->entries[part];
    if (!child || !child->directory) {
      child = new_node(true);
    }
    node->durable_entries[part] = child;
    node = child;
  }
}

void MemoryFileSystem::add_file(const std::string& path, std::string_view bytes) {
  const std::lock_guard held(hook_->lock);
  Components parts = split(path);
  if (parts.empty()) return;
  std::string name = parts.back();
  parts.pop_back();
  std::string parent_path;
  for (const std::string& part : parts) parent_path += part + "/";
  // Takes the lock again, which the recursive mutex permits. Afterwards every parent is a real
  // directory, so the find below succeeds; with no parents it returns the root.
  add_directory(parent_path);
  std::shared_ptr<Node> parent = find(root_, parts);
  // A new Node even when the name exists: files already open on the old one keep reading the old
  // bytes, and the old lock, mode and read_only flag do not carry over.
  auto node = new_node(false);
  node->bytes = std::string(bytes);
  node->durable_bytes = node->bytes;
  parent->entries[name] = node;
  parent->durable_entries[name] = node;
}

// Gives the current bytes, synced or not. Runs no hooks, so a hook may use it without being called
// again. A link loop is reported as not_found, because find drops the reason.
Result<std::string> MemoryFileSystem::contents(const std::string& path) const {
  const std::lock_guard held(hook_->lock);
  std::shared_ptr<Node> node = find(root_, split(path));
  if (!node) return Status(Errc::not_found);
  if (node->directory) return Status(Errc::is_directory);
  return node->bytes;
}

Status MemoryFileSystem::set_read_only(const std::string& path, bool read_only) {
  const std::lock_guard held(hook_->lock);
  std::shared_ptr<Node> node = find(root_, split(path));
  if (!node) return Status(Errc::not_found);
  node->read_only = read_only;
  return Status::ok();
}

Status MemoryFileSystem::hold_lock(const std::string& path) {
  const std::lock_guard held(hook_->lock);
  std::shared_ptr<Node> node = find(root_, split(path));
  if (!node) return Status(Errc::not_found);
  // The same flag that locking opens and lock_directory set, so this fails while one of them is in
  // force.
  if (node->locked) return Status(Errc::busy);
  node->locked = true;
  return Status::ok();
}

Status MemoryFileSystem::release_lock(const std::string& path) {
  const std::lock_guard held(hook_->lock);
  std::shared_ptr<Node> node = find(root_, split(path));
  if (!node) return Status(Errc::not_found);
  // Succeeds on a file that is not locked, and drops the lock whoever took it.
  node->locked = false;
  return Status::ok();
}

Status MemoryFileSystem::hold_open(const std::string& path, Holders holders) {
  const std::lock_guard held(hook_->lock);
  std::shared_ptr<Node> node = find(root_, split(path));
  if (!node) return Status(Errc::not_found);
  // Stays until the next call; Holders::none takes it back.
  node->open_elsewhere = holders;
  return Status::ok();
}

Holders MemoryFileSystem::open_elsewhere(const std::string& path) {
  const std::lock_guard held(hook_->lock);
  hook_->before();
  auto node = node_of(path, true);
  // A lookup that fails gives none. node_of returns a link only below a hold, where it is not
  // followed, and that counts as none too.
  return node && !node.value()->is_link() ? node.value()->open_elsewhere : Holders::none;
}

MemoryFileSystem MemoryFileSystem::snapshot() const {
  const std::lock_guard held(hook_->lock);
  // Starts with its own lock, no hooks and no holds, so work on the copy does not call back into
  // the test that took it. Only the running user and the tree are carried over.
  MemoryFileSystem copy;
  *copy.user_ = *user_;
  std::set<const Node*> path;
  copy.root_ = copy_tree(*root_, false, path);
  return copy;
}

MemoryFileSystem MemoryFileSystem::durable_snapshot() const {
  const std::lock_guard held(hook_->lock);
  MemoryFileSystem copy;
  *copy.user_ = *user_;
  std::set<const Node*> path;
  // A child is found through durable entries alone: a removed file whose directory was not synced
  // is back, and a created one is missing.
  copy.root_ = copy_tree(*root_, true, path);
  return copy;
}

void MemoryFileSystem::set_after_mutation(std::function<void()> hook) {
  const std::lock_guard held(hook_->lock);
  hook_->after_mutation = std::move(hook);
}

void MemoryFileSystem::set_after_write(std::function<void(std::size_t bytes)> hook) {
  const std::lock_guard held(hook_->lock);
  hook_->after_write = std::move(hook);
}

void MemoryFileSystem::set_before_each_call(std::function<void()> hook) {
  const std::lock_guard held(hook_->lock);
  hook_->before_call = std::move(hook);
}

void MemoryFileSystem::mutated() const { hook_->run(); }

// The Node is in no directory yet; the caller enters it in entries only, so it is lost in a power
// cut until that directory is synced.
std::shared_ptr<Node> MemoryFileSystem::new_node(bool directory) const {
  auto node = std::make_shared<Node>();
  node->directory = directory;
  node->owner = user_->user;
  node->group = user_->group;
  node->mode = directory ? kDirectoryMode : kFileMode;
  return node;
}

// Unheld paths are walked from the root, links followed on the way; below a hold the walk
// starts at the held node and follows none (as openat with O_NOFOLLOW at each step).
Result<MemoryFileSystem::Spot> MemoryFileSystem::spot_of(const std::string& path) const {
  const auto held = holds_->paths.find(path);
  if (!held.handle) {
    const Components parts = split(path);
    // An empty name stands for the directory itself, here the root. Callers that change an entry
    // refuse it.
    if (parts.empty()) return Spot{root_, "", false};
    auto parent = find_parent(root_, parts);
    if (!parent) return parent.status();
    return Spot{parent.value(), parts.back(), false};
  }
  std::shared_ptr<Node> directory = *held.handle;
  if (held.below.empty()) return Spot{directory, "", true};
  for (std::size_t i = 0; i < held.below.size(); ++i) {
    const std::string& name = held.below[i];
    // A ".." would lead out of the held directory. It is tested before the break below so that a
    // last name of ".." is refused as well.
    if (name == "..") return Status(Errc::invalid, EINVAL);
    // The last name is left for the caller to look up, as it may not exist yet: for b, c below the
    // hold the spot is directory b with the name c.
    if (i + 1 == held.below.size()) break;
    auto it = directory->entries.find(name);
    if (it == directory->entries.end()) return Status(Errc::not_found, ENOENT);
    // A link in the middle lands here as well, since a link's Node is not a directory.
    if (!it->second->directory) return Status(Errc::not_directory, ENOTDIR);
    directory = it->second;
  }
  return Spot{directory, held.below.back(), true};
}

// The node at a spot: the held directory itself for an empty name, else its entry, a link
// followed when `follow_last` outside a hold.
Result<std::shared_ptr<Node>> MemoryFileSystem::node_at(const Spot& spot, bool follow_last) const {
  if (spot.name.empty()) return spot.directory;
  if (!spot.directory->directory) return Status(Errc::not_directory, ENOTDIR);
  auto it = spot.directory->entries.find(spot.name);
  if (it == spot.directory->entries.end()) return Status(Errc::not_found, ENOENT);
  // Below a hold the link's own Node is returned, and callers have to expect it even when they
  // asked to follow.
  if (!follow_last || spot.held) return it->second;
  int links = 0;
  return followed(root_, it->second, links);
}

Result<std::shared_ptr<Node>> MemoryFileSystem::node_of(const std::string& path,
                                                        bool follow_last) const {
  auto spot = spot_of(path);
  if (!spot) return spot.status();
  return node_at(spot.value(), follow_last);
}

// Finds or creates the file and takes its lock, leaving the Node in `node`. The tests come before
// the changes, so a refused open neither takes the lock nor clears the file. The caller holds the
// lock and runs the hooks.
Status MemoryFileSystem::open_status(const std::string& path, OpenMode mode,
                                     std::shared_ptr<Node>& node, int links) {
  auto spot = spot_of(path);
  if (!spot) return spot.status();
  if (spot->name.empty()) return Status(Errc::is_directory);
  auto& entries = spot->directory->entries;
  auto it = entries.find(spot->name);
  if (it == entries.end()) {
    if (!creating_mode(mode)) return Status(Errc::not_found);
    node = new_node(false);
    if (private_mode(mode)) node->mode = kPrivateFileMode;
    // The lock is set before the name is entered, so the new file is never seen unlocked.
    node->locked = locking_mode(mode);
    entries[spot->name] = node;
    return Status::ok();
  }
  node = it->second;
  // Comes before the link test: a new-only create fails on any link, even one whose target is
  // missing.
  if (new_only_mode(mode)) return Status(Errc::exists);
  // As on POSIX, a link is followed, and a create through a dangling one makes its target;
  // below a hold it is not (O_NOFOLLOW).
  if (node->is_link()) {
    if (spot->held || ++links > kMaxLinks) return Status(Errc::io, ELOOP);
    // Starts over with the target, passing the count on so that a loop ends. The path is a string
    // inside the link's Node, which its directory keeps alive while `node` is given a new value.
    return open_status(node->link, mode, node, links);
  }
  if (node->directory) return Status(Errc::is_directory);
  if (!read_only_mode(mode) && node->read_only) return Status(Errc::access);
  // The flag is taken after the last test that can fail. The clearing below has to stay after it,
  // or an open refused as busy would wipe the holder's file.
  if (locking_mode(mode)) {
    if (node->locked) return Status(Errc::busy);
    node->locked = true;
  }
  // Only the current bytes go; a power cut before the next sync still gives the old ones. An
  // existing file also keeps its mode, even for a private create.
  if (mode == OpenMode::create || mode == OpenMode::create_private) node->bytes.clear();
  return Status::ok();
}

Result<std::unique_ptr<File>> MemoryFileSystem::open(const std::string& path, OpenMode mode) {
  const std::lock_guard held(hook_->lock);
  hook_->before();
  std::shared_ptr<Node> node;
  Status status = open_status(path, mode, node);
  // Runs for failed creates too, and for an existing file that was merely opened in a creating
  // mode.
  if (creating_mode(mode)) mutated();
  if (!status) return status;
  return std::unique_ptr<File>(
      std::make_unique<MemoryFile>(node, hook_, !read_only_mode(mode), locking_mode(mode)));
}

FileKind MemoryFileSystem::kind(const std::string& path) {
  const std::lock_guard held(hook_->lock);
  hook_->before();
  auto node = node_of(path, true);
  // Every failure, such as a missing name, a dangling link or a link loop, becomes none.
  return node ? node.value()->kind() : FileKind::none;
}

Result<std::vector<DirEntry>> MemoryFileSystem::list(const std::string& directory) {
  const std::lock_guard held(hook_->lock);
  hook_->before();
  auto node = node_of(directory, true);
  if (!node) return node.status();
  if (!node.value()->directory) return Status(Errc::not_directory);
  std::vector<DirEntry> entries;
  // In byte order of the names, as the map keeps them. A link is listed as a link, not as the kind
  // of its target.
  for (const auto& [name, child] : node.value()->entries) {
    entries.push_back({name, child->kind()});
  }
  return entries;
}

// Leaves the last name unfollowed, so remove and rename act on a link and not on its target.
// Whether the entry exists is for the caller to test.
Result<MemoryFileSystem::Spot> MemoryFileSystem::entry_spot(const std::string& path,
                                                            Errc itself) const {
  auto spot = spot_of(path);
  if (!spot) return spot.status();
  if (spot->name.empty()) return Status(itself);
  if (!spot->directory->directory) return Status(Errc::not_directory);
  return spot;
}

Status MemoryFileSystem::remove(const std::string& path) {
  const std::lock_guard held(hook_->lock);
  hook_->before();
  auto spot = entry_spot(path, Errc::is_directory);
  Status status = spot.status();
  if (spot) {
    auto& entries = spot->directory->entries;
    auto it = entries.find(spot->name);
    if (it == entries.end()) {
      status = Status(Errc::not_found);
    } else if (it->second->directory) {
      status = Status(Errc::is_directory);
    } else {
      // The durable map still has the entry, so a power cut before sync_directory brings the file
      // back. Files open on the Node keep working.
      entries.erase(it);
    }
  }
  mutated();
  return status;
}

Status MemoryFileSystem::make_directory(const std::string& path, std::uint32_t mode) {
  const std::lock_guard held(hook_->lock);
  hook_->before();
  auto spot = entry_spot(path, Errc::exists);
  Status status = spot.status();
  if (spot) {
    // Looking up with [] adds an empty pointer for a new name, which has to be filled before the
    // lock is released. Anything already there, a link included, gives exists. Missing parents are
    // not made.
    std::shared_ptr<Node>& slot = spot->directory->entries[spot->name];
    if (slot) {
      status = Status(Errc::exists);
    } else {
      slot = new_node(true);
      slot->mode = mode & kDirectoryMode;
    }
  }
  mutated();
  return status;
}

namespace {

// Whether `inner` is `outer` or lies anywhere below it.
bool within(const Node& outer, const Node* inner, std::set<const Node*>& seen) {
  if (&outer == inner) return true;
  // Each directory is entered once, so the search ends even if the entries form a loop.
  if (!seen.insert(&outer).second) return false;
  for (const auto& [name, child] : outer.entries) {
    if (child->directory && within(*child, inner, seen)) return true;
  }
  return false;
}

}  // namespace

Status MemoryFileSystem::rename_status(const std::string& from, const std::string& to) {
  auto source = entry_spot(from, Errc::invalid);
  if (!source) return source.status();
  auto target = entry_spot(to, Errc::invalid);
  if (!target) return target.status();
  auto& from_entries = source->directory->entries;
  auto it = from_entries.find(source->name);
  if (it == from_entries.end()) return Status(Errc::not_found);
  std::shared_ptr<Node> node = it->second;
  std::set<const Node*> seen;
  // Refuses to move a directory into itself: for "/a" to "/a/b/c" the target directory b lies
  // below a. Without this the moved tree would hang off itself and be cut from the root.
  if (node->directory && within(*node, target->directory.get(), seen)) {
    return Status(Errc::invalid);
  }
  auto& to_entries = target->directory->entries;
  auto existing = to_entries.find(target->name);
  if (existing != to_entries.end()) {
    // Renaming to the same place does nothing. It has to come before the tests below, or a
    // directory with entries would fail as exists when renamed to itself.
    if (existing->second == node) return Status::ok();
    if (existing->second->directory && !node->directory) return Status(Errc::is_directory);
    if (!existing->second->directory && node->directory) return Status(Errc::not_directory);
    // A directory may replace only an empty directory; a file or link replaces any file or link.
    if (existing->second->directory && !existing->second->entries.empty()) {
      return Status(Errc::exists);
    }
  }
  // Only the current maps change. Until both directories are synced a power cut may show the move
  // half done: with only the target synced the file has both names, with only the source synced it
  // has neither.
  from_entries.erase(it);
  to_entries[target->name] = node;
  return Status::ok();
}

Status MemoryFileSystem::rename(const std::string& from, const std::string& to) {
  const std::lock_guard held(hook_->lock);
  hook_->before();
  Status status = rename_status(from, to);
  mutated();
  return status;
}

Status MemoryFileSystem::sync_directory(const std::string& directory) {
  const std::lock_guard held(hook_->lock);
  hook_->before();
  auto node = node_of(directory, true);
  Status status = Status::ok();
  // Any failed lookup is reported as not_found, whatever its cause.
  if (!node) {
    status = Status(Errc::not_found);
  } else if (!node.value()->directory) {
    status = Status(Errc::not_directory);
  } else {
    // Covers this one directory's names, not the bytes or entries below them. For a new /a/b both
    // "/" and "/a" must be synced, or b cannot be reached after a power cut.
    node.value()->durable_entries = node.value()->entries;
  }
  mutated();
  return status;
}

Result<FileInfo> MemoryFileSystem::info(const std::string& path, Links links) {
  const std::lock_guard held(hook_->lock);
  hook_->before();
  auto node = node_of(path, links == Links::follow);
  if (!node) return node.status();
  const Node& n = *node.value();
  FileInfo info{n.kind(), n.owner, n.group, n.mode, n.modified_ns};
  info.device = 1;
  // The Node's address serves as its file number: it survives a rename and is equal for two paths
  // to one Node. Snapshots have Nodes of their own and so other numbers.
  info.index = reinterpret_cast<std::uintptr_t>(&n);
  return info;
}

// Gives the name of the entry a path ends at: for a link l to "dir/f" the answer is "f". Links
// earlier in the path are followed by spot_of, and only those at the end go round this loop.
Result<std::string> MemoryFileSystem::stored_name(const std::string& path) {
  const std::lock_guard held(hook_->lock);
  hook_->before();
  int links = 0;
  for (std::string at = path;;) {
    auto spot = spot_of(at);
    if (!spot) return spot.status();
    // The root or a held directory itself has no entry to take a name from, so the path's own last
    // name is used.
    if (spot->name.empty()) {
      const PathParts parts = path_parts(at);
      return parts.names.empty() ? std::string("/") : parts.names.back();
    }
    auto node = node_at(spot.value(), false);
    if (!node) return node.status();
    if (!node.value()->is_link() || spot->held) return spot->name;
    if (++links > kMaxLinks) return Status(Errc::io, ELOOP);
    at = node.value()->link;
  }
}

// Root may do anything; another user changes only what it owns, and gives a file to no one
// else (its own group is the one it may set).
Status MemoryFileSystem::changed_by_user(const std::string& path,
                                         const std::function<bool(Node&)>& change) {
  const std::lock_guard held(hook_->lock);
  hook_->before();
  auto node = node_of(path, false);
  Status status = node ? Status::ok() : Status(Errc::not_found, ENOENT);
  if (status && !change(*node.value())) status = Status(Errc::access, EPERM);
  mutated();
  return status;
}

Status MemoryFileSystem::set_owner(const std::string& path, std::uint32_t owner,
                                   std::uint32_t group) {
  const std::lock_guard held(hook_->lock);
  // Copied first, because the before-call hook runs inside changed_by_user and may set another
  // user; the call is judged by the user that made it.
  const User user = *user_;
  return changed_by_user(path, [&](Node& node) {
    // User 1000 with group 100 may set group 100 on its own file, but group 0 is refused, and so
    // is any other owner. Both values are checked before either is stored.
    const bool allowed =
        user.user == 0 || (node.owner == user.user && (owner == kUnchanged || owner == user.user) &&
                           (group == kUnchanged || group == user.group));
    if (!allowed) return false;
    if (owner != kUnchanged) node.owner = owner;
    if (group != kUnchanged) node.group = group;
    return true;
  });
}

Result<std::string> MemoryFileSystem::access_list(const std::string& path) {
  const std::lock_guard held(hook_->lock);
  hook_->before();
  auto node = node_of(path, true);
  if (!node) return Status(Errc::not_found, ENOENT);
  if (node.value()->is_link()) return Status(Errc::io, ELOOP);  // below a hold
  return node.value()->access_list;
}

Status MemoryFileSystem::set_access_list(const std::string& path, const std::string& list) {
  const std::lock_guard held(hook_->lock);
  const User user = *user_;
  // info and changed_by_user each run the before-call hook, so it runs twice here for anything but
  // a link. A missing path passes this test and is reported by changed_by_user.
  if (auto entry = info(path, Links::not_followed); entry && entry->kind == FileKind::link) {
    // This way out skips changed_by_user, so the mutation hook has to be run here.
    mutated();
    return Status(Errc::io, EOPNOTSUPP);  // as the host: a link has no list of its own
  }
  return changed_by_user(path, [&](Node& node) {
    if (user.user != 0 && node.owner != user.user) return false;
    node.access_list = list;
    return true;
  });
}

Status MemoryFileSystem::set_mode(const std::string& path, std::uint32_t mode) {
  const std::lock_guard held(hook_->lock);
  const User user = *user_;
  if (auto entry = info(path, Links::not_followed); entry && entry->kind == FileKind::link) {
    mutated();
    return Status(Errc::io, EOPNOTSUPP);  // as the host: a link has no mode of its own
  }
  return changed_by_user(path, [&](Node& node) {
    if (user.user != 0 && node.owner != user.user) return false;
    // Keeps the permission bits with set-user-ID, set-group-ID and sticky, and drops any file type
    // bits.
    node.mode = mode & 07777;
    return true;
  });
}

Status MemoryFileSystem::set_modified(const std::string& path, std::int64_t modified_ns) {
  const std::lock_guard held(hook_->lock);
  const User user = *user_;
  // Has no test for links, unlike set_mode: on a link it sets the link's own time.
  return changed_by_user(path, [&](Node& node) {
    if (user.user != 0 && node.owner != user.user) return false;
    node.modified_ns = modified_ns;
    return true;
  });
}

namespace {

// A directory's lock, released on destruction. It keeps the Node and not the path, so the right
// directory is unlocked even after a rename.
class MemoryHold : public Hold {
 public:
  MemoryHold(std::shared_ptr<Node> node, std::shared_ptr<MemoryFileSystem::Hook> hook)
      : node_(std::move(node)), hook_(std::move(hook)) {}
  ~MemoryHold() override {
    const std::lock_guard held(hook_->lock);
    node_->locked = false;
  }

 private:
  std::shared_ptr<Node> node_;
  std::shared_ptr<MemoryFileSystem::Hook> hook_;
};

}  // namespace

// Keeps a path bound to the Node it had when the hold was made, so spot_of reaches that directory
// after a rename. It takes no lock: several holds on one directory may exist together with a lock
// on it.
class MemoryFileSystem::HeldDirectory : public Hold {
 public:
  HeldDirectory(std::shared_ptr<Hook> hook, std::shared_ptr<Holds> holds, const std::string& path,
                std::shared_ptr<Node> node)
      : hook_(std::move(hook)),
        holds_(std::move(holds)),
        id_(holds_->paths.add(path, std::move(node))) {}
  ~HeldDirectory() override {
    const std::lock_guard held(hook_->lock);
    holds_->paths.remove(id_);
  }

 private:
  std::shared_ptr<Hook> hook_;
  std::shared_ptr<Holds> holds_;
  // Must stay declared after holds_: members are set in this order, and the id comes from holds_.
  std::uint64_t id_;
};

Result<std::unique_ptr<Hold>> MemoryFileSystem::lock_directory(const std::string& directory) {
  const std::lock_guard held(hook_->lock);
  hook_->before();
  auto found = node_of(directory, true);
  // Keeps the code of the failed lookup but gives ENOENT as the system error in every case.
  if (!found) return Status(found.status().code(), ENOENT);
  const std::shared_ptr<Node>& node = found.value();
  if (!node->directory) return Status(Errc::not_directory, ENOTDIR);
  if (node->locked) return Status(Errc::busy, EWOULDBLOCK);
  node->locked = true;
  return std::unique_ptr<Hold>(std::make_unique<MemoryHold>(node, hook_));
}

Result<std::unique_ptr<Hold>> MemoryFileSystem::hold_directory(const std::string& path,
                                                               Links links) {
  const std::lock_guard held(hook_->lock);
  hook_->before();
  auto spot = spot_of(path);
  if (!spot) return spot.status();
  // When links are not to be followed, a link at the end comes back as itself and fails the
  // directory test below. A path under an earlier hold is resolved through that hold.
  auto node = node_at(spot.value(), links == Links::follow);
  if (!node) return node.status();
  if (!node.value()->directory) return Status(Errc::not_directory, ENOTDIR);
  return std::unique_ptr<Hold>(std::make_unique<HeldDirectory>(hook_, holds_, path, node.value()));
}

std::optional<std::string> MemoryFileSystem::held_name(const std::string& directory,
                                                       std::string_view name) {
  const std::lock_guard held(hook_->lock);
  hook_->before();
  return holds_->paths.name_in(directory, name);
}

std::uint32_t MemoryFileSystem::running_user() {
  const std::lock_guard held(hook_->lock);
  return user_->user;
}

void MemoryFileSystem::set_running_user(std::uint32_t user, std::uint32_t group) {
  const std::lock_guard held(hook_->lock);
  *user_ = User{user, group};
}

void MemoryFileSystem::add_link(const std::string& path, const std::string& target) {
  const std::lock_guard held(hook_->lock);
  // add_file replaces whatever had the name and enters it as durable. The target is a field with
  // one state, so the link is durable at once.
  add_file(path, "");
  Components parts = split(path);
  std::shared_ptr<Node> node = find(root_, parts, false);
  // An empty target would make the Node a plain file, as is_link tests for that; "/" keeps it a
  // link to the root.
  node->link = target.empty() ? "/" : target;
}

// Looks from the root and not through spot_of, so a held path does not change where it acts. Runs
// no hooks, which lets a hook call it, and replaces whatever is at the target. The move is not
// durable until both directories are synced.
Status MemoryFileSystem::move_entry(const std::string& from, const std::string& to) {
  const std::lock_guard held(hook_->lock);
  const Components from_parts = split(from);
  const Components to_parts = split(to);
  if (from_parts.empty() || to_parts.empty()) return Status(Errc::invalid);
  auto from_parent = find_parent(root_, from_parts);
  auto to_parent = find_parent(root_, to_parts);
  if (!from_parent || !to_parent) return Status(Errc::not_found);
  auto& entries = from_parent.value()->entries;
  auto it = entries.find(from_parts.back());
  if (it == entries.end()) return Status(Errc::not_found);
  std::shared_ptr<Node> node = std::move(it->second);
  entries.erase(it);
  to_parent.value()->entries[to_parts.back()] = std::move(node);
  return Status::ok();
}

// Setup without the ownership checks or hooks of set_owner and set_mode. A link's own values are
// set; kind, device and index in `info` are ignored.
Status MemoryFileSystem::set_info(const std::string& path, const FileInfo& info) {
  const std::lock_guard held(hook_->lock);
  std::shared_ptr<Node> node = find(root_, split(path), false);
  if (!node) return Status(Errc::not_found);
  node->owner = info.owner;
  node->group = info.group;
  node->mode = info.mode & 07777;
  node->modified_ns = info.modified_ns;
  return Status::ok();
}

}  // namespace campofix::platform
