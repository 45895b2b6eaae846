// Slots, aliases, opening and creating. Every failure the operator must see goes to the
// ErrorHandler; Retry runs the whole step again, Default gives it up.
#include "platform/table/table_engine.h"

#include <cerrno>

#include "platform/files/os_status.h"
#include "platform/table/table_names.h"
#include "platform/table/table_slot.h"
#include "platform/table/table_texts.h"

namespace campofix::platform {
namespace {

// The highest slot number. select and select_slot report a number above it, while open_places and
// create_open return false without an alert.
constexpr int kMaxSlots = 250;

namespace texts = table_texts;

// Empty text is not a number, so select never hands std::stoi an empty string.
bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

// The file system, error handler and clock are held by reference and must outlive the engine,
// whose destructor still asks the clock for the date. open_mode_ serves tables and memo files that
// are opened; the create calls choose their own modes.
TableEngine::TableEngine(FileSystem& fs, ErrorHandler& errors, Clock& clock, TableAccess access)
    : fs_(fs),
      errors_(errors),
      clock_(clock),
      open_mode_(access == TableAccess::read_only ? OpenMode::read_locked
                                                  : OpenMode::read_write_locked) {}

// A failed flush is dropped here without an alert, so a caller that must know of it has to flush
// before the engine goes.
TableEngine::~TableEngine() {
  for (auto& s : slots_) {
    if (s && s->table) (void)s->table->flush(clock_.today());
  }
}

// Kept as given and parsed anew at each search, so a change counts from the next open or create
// and leaves open tables alone.
void TableEngine::set_default_directory(std::string program_path) {
  default_directory_ = std::move(program_path);
}

void TableEngine::set_search_path(std::string program_path) {
  search_path_ = std::move(program_path);
}

// Numbers start at 1, and the slot is made if it is not there yet. Slots are held by pointer, so a
// Slot reference stays good when the vector grows.
TableEngine::Slot& TableEngine::slot(int number) {
  if (slots_.size() < static_cast<std::size_t>(number))
    slots_.resize(static_cast<std::size_t>(number));
  auto& s = slots_[static_cast<std::size_t>(number - 1)];
  if (!s) s = std::make_unique<Slot>();
  // set_current leaves selected_ null for a slot not made yet; making the current slot here puts
  // that right.
  if (number == current_) selected_ = s.get();
  return *s;
}

// Makes no slot: a number past the vector, or one whose slot was never made, becomes current with
// selected_ null until slot() makes it.
void TableEngine::set_current(int number) {
  current_ = number;
  const bool exists = number >= 1 && static_cast<std::size_t>(number) <= slots_.size();
  selected_ = exists ? slots_[static_cast<std::size_t>(number - 1)].get() : nullptr;
}

// With tables in slots 1 and 3 the answer is 2; with 1 to 3 all taken it is 4. The answer can be
// kMaxSlots + 1, so callers must check it.
int TableEngine::lowest_free_slot() const {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (!slots_[i] || !slots_[i]->table) return static_cast<int>(i + 1);
  }
  return static_cast<int>(slots_.size() + 1);
}

// A slot without a table is passed over, so the alias it may still hold is free for another table.
const TableEngine::Slot* TableEngine::table_by_alias(std::string_view alias) const {
  for (const auto& s : slots_) {
    if (s && s->table && equal_ignoring_case(s->alias, alias)) return s.get();
  }
  return nullptr;
}

// An empty alias is filled in from the table's file name in upper case, in the caller's string,
// which then holds the alias to store. The string is changed even when the alias is refused.
bool TableEngine::accept_alias(std::string& alias, const ProgramPath& table) {
  if (alias.empty()) alias = upper_case(base_name(table.last()));
  if (check_alias(alias) != AliasCheck::ok) {
    report(kIllegalAlias, texts::kIllegalAlias, alias);
    return false;
  }
  if (table_by_alias(alias) != nullptr) {
    report(kAliasInUse, texts::kAliasInUse, alias);
    return false;
  }
  return true;
}

// Tells the operator of a failure that offers no Retry. Where a job may not alert, the failure is
// counted in given_up_ instead and the job is marked, after which operator_chose_retry gives up
// without asking.
void TableEngine::report(int sub_code, const char* description, std::string target) {
  if (job_ != nullptr && !job_->may_alert()) {
    ++given_up_;
    job_->given_up_ = true;
    return;
  }
  const EngineError error{
      texts::kSubsystem, sub_code, description, std::move(target), 0, false, true};
  (void)errors_.handle(error);
}

// True means the caller must run its step again; false means the failure is already told or
// counted and the caller just gives up. During a job, one step given up makes later ones give up
// unasked.
bool TableEngine::operator_chose_retry(int sub_code, const char* description, std::string target,
                                       const Status& failure) {
  if (job_ != nullptr && (job_->given_up_ || !job_->may_alert())) {
    ++given_up_;
    job_->given_up_ = true;
    return false;
  }
  const EngineError error{texts::kSubsystem,  sub_code, description, std::move(target),
                          failure.os_error(), true,     true,        failure.code()};
  if (errors_.handle(error) == Choice::retry) return true;
  ++given_up_;
  // The job keeps the error only when the operator was asked; a failure held back leaves failure_
  // as it was.
  if (job_ != nullptr) {
    job_->given_up_ = true;
    job_->failure_ = error;
  }
  return false;
}

// The engine holds a plain pointer to the job, so the job must end before the engine does. Jobs
// must not overlap, as the end of either one clears job_.
TableEngine::Job::Job(TableEngine& tables) : tables_(tables) { tables_.job_ = this; }

TableEngine::Job::~Job() { tables_.job_ = nullptr; }

// hold_ is called at most once, when an alert is first about to be shown, and its answer stands
// for the rest of the job: false from it holds back the later alerts too.
bool TableEngine::Job::may_alert() {
  if (hold_) {
    held_back_ = !hold_();
    hold_ = nullptr;
  }
  return !held_back_;
}

bool TableEngine::report_open_error(std::string shown, int os_code) {
  return operator_chose_retry(kOpenError, texts::kOpenError, std::move(shown),
                              status_from_os_code(os_code));
}

bool TableEngine::open(std::string_view name, bool new_slot, std::string_view alias,
                       std::string_view shown_as) {
  const std::string file_name = with_table_extension(name);
  std::vector<Place> places;
  // A name that carries a directory is looked for there alone; the default directory and the
  // search path serve bare names.
  if (has_directory(file_name)) {
    places.push_back({ProgramPath::parse(file_name), file_name});
  } else {
    places = search_places(file_name);
  }
  if (!shown_as.empty()) {
    // Alerts name whichever place the search ends on, so the given name replaces the shown one in
    // all of them.
    for (Place& place : places) place.shown = shown_as;
  }
  return open_places(places, std::string(alias), new_slot);
}

bool TableEngine::open_in(std::string_view directory, std::string_view file_name, bool new_slot,
                          std::string_view alias, MissingMemo missing) {
  std::string name(file_name);
  // A name with a dot anywhere keeps its own ending: clients becomes clients.dbf, clients.old
  // stays as it is.
  if (name.find('.') == std::string::npos) name += ".dbf";
  if (directory.empty()) {
    return open_places(search_places(name), std::string(alias), new_slot, missing);
  }
  return open_places(
      {{ProgramPath::parse(directory).child(name), join_program_path(directory, name)}},
      std::string(alias), new_slot, missing);
}

// The default directory, then the search path.
std::vector<TableEngine::Place> TableEngine::search_places(const std::string& file_name) const {
  std::vector<Place> places;
  places.push_back({ProgramPath::parse(default_directory_).child(file_name),
                    join_program_path(default_directory_, file_name)});
  for (const std::string& d : search_directories(search_path_)) {
    places.push_back({ProgramPath::parse(d).child(file_name), join_program_path(d, file_name)});
  }
  return places;
}

// places must not be empty, as find_table reads the first. The current slot is closed, or a free
// one made current, before the search, so a failed open does not bring the earlier state back.
bool TableEngine::open_places(const std::vector<Place>& places, std::string alias, bool new_slot,
                              MissingMemo missing) {
  if (new_slot) {
    set_current(lowest_free_slot());
  } else {
    close();
  }
  if (current_ > kMaxSlots) return false;
  return open_table(places, std::move(alias), slot(current_), missing);
}

// Not found, or the first failure other than a missing name (a directory that may not be
// searched, say), which is what the alert must tell.
Status TableEngine::find_table(const std::vector<Place>& places, Found& found, std::string& shown) {
  // When nothing is found, the alert names the first place looked in.
  shown = places.front().shown;
  Status failure(Errc::not_found, ENOENT);
  for (const Place& place : places) {
    Result<std::string> host = resolve_path(fs_, place.path);
    if (!host) continue;
    Result<FileInfo> info = fs_.info(*host, Links::follow);
    // A directory or other non-file by that name is passed over and the search goes on.
    if (info && info.value().kind == FileKind::file) {
      found = {place.path, std::move(*host)};
      shown = place.shown;
      return Status::ok();
    }
    if (!info && info.status().code() != Errc::not_found && failure.code() == Errc::not_found) {
      failure = info.status();
    }
  }
  return failure;
}

// Each Retry starts again from the search, so a file that has since appeared in an earlier place
// is the one opened. The alias goes into the slot last, once the memo file and the measuring have
// succeeded.
bool TableEngine::open_table(const std::vector<Place>& places, std::string alias, Slot& into,
                             MissingMemo memo) {
  for (;;) {
    Found found;
    std::string shown;
    if (Status missing = find_table(places, found, shown); !missing) {
      if (operator_chose_retry(kOpenError, texts::kOpenError, shown, missing)) continue;
      return false;
    }
    Result<std::unique_ptr<File>> file = fs_.open(found.host, open_mode_);
    if (!file) {
      // A busy file gets no alert and is not counted as given up; the caller sees just false.
      if (file.status().code() == Errc::busy) return false;
      if (operator_chose_retry(kOpenError, texts::kOpenError, shown, file.status())) continue;
      return false;
    }
    Result<std::unique_ptr<DbfFile>> table = DbfFile::open(std::move(*file));
    if (!table) {
      if (table.status().code() == Errc::corrupt) {
        report(kCorruption, texts::kCorruption, shown);
        return false;
      }
      if (operator_chose_retry(kOpenError, texts::kOpenError, shown, table.status())) continue;
      return false;
    }
    if (!accept_alias(alias, found.path)) return false;
    into.shown = shown;
    into.table = std::move(*table);
    if (into.table->needs_memo() && !open_memo(found, into, memo)) {
      into.table.reset();
      return false;
    }
    // Measured once its memo file is there (or known missing): the references are judged too.
    StepMeter examined(progress_, Step::examination);
    if (Status measured = into.table->measure(judge_values_, &examined); !measured) {
      // The table must leave the slot before a Retry: the slot may still hold the same alias from
      // its last table, and accept_alias would then find it in use.
      into.table.reset();
      if (operator_chose_retry(kOpenError, texts::kOpenError, shown, measured)) continue;
      return false;
    }
    into.alias = std::move(alias);
    return true;
  }
}

// Looks for the memo file beside the table that was found, not along the search path. It either
// attaches the memo, notes it as missing, or returns false, upon which open_table drops the table.
bool TableEngine::open_memo(const Found& table, Slot& into, MissingMemo missing) {
  const ProgramPath path = table.path.parent().child(memo_name(table.path.last()));
  const std::string shown = memo_name(into.shown);
  for (;;) {
    Status failure(Errc::not_found, ENOENT);
    Result<std::string> host = resolve_path(fs_, path);
    // Counts as damage only when nothing at all is there. A path that does not resolve, or
    // something there that is not a file, goes to the operator as not found.
    if (missing == MissingMemo::damage && host && fs_.kind(*host) == FileKind::none) {
      into.table->memo_missing();
      return true;
    }
    if (host && fs_.kind(*host) == FileKind::file) {
      Result<std::unique_ptr<File>> file = fs_.open(*host, open_mode_);
      if (file) {
        // Shared ownership lets a table made by create_open use the same memo file.
        auto memo = std::make_shared<MemoFile>(std::move(*file));
        failure = memo->load();
        // A memo file that does not load is dropped at the end of this round, and a Retry opens it
        // afresh.
        if (failure) {
          into.table->attach_memo(std::move(memo));
          return true;
        }
      } else {
        if (file.status().code() == Errc::busy) return false;
        failure = file.status();
      }
    }
    if (!operator_chose_retry(kMemoOpenError, texts::kOpenError, shown, failure)) return false;
  }
}

// Makes the files without opening them in a slot. The structure is checked before the disk is
// touched. The table file is made before the memo file, so false can also mean that the table file
// is there without its memo.
bool TableEngine::create(std::string_view name, const STRU& structure, Creation how,
                         std::string_view shown_as) {
  const OpenMode mode = how == Creation::new_only ? OpenMode::create_new : OpenMode::create;
  const std::string given = join_program_path(default_directory_, with_table_extension(name));
  const std::string shown = shown_as.empty() ? given : std::string(shown_as);
  if (!valid_structure(structure)) {
    report(kArgumentError, texts::kArgumentError, shown);
    return false;
  }
  const ProgramPath path = ProgramPath::parse(given);
  if (!create_file(shown, path, DbfFile::new_table(structure, clock_.today()), mode)) return false;
  if (!has_memo_field(structure)) return true;
  const ProgramPath memo = path.parent().child(memo_name(path.last()));
  return create_file(memo_name(shown), memo, MemoFile::empty_file(), mode);
}

// Makes a table and opens it in a free slot. A table with memo fields gets no memo file of its own
// but borrows that of the open table memo_owner, which must have one attached or be known to miss
// it.
bool TableEngine::create_open(std::string_view name, const STRU& structure, std::string_view alias,
                              std::string_view memo_owner, std::string_view shown_as,
                              std::uint8_t code_page) {
  const std::string given = join_program_path(default_directory_, with_table_extension(name));
  const ProgramPath path = ProgramPath::parse(given);
  const std::string shown = shown_as.empty() ? given : std::string(shown_as);
  const Slot* owner = nullptr;
  if (has_memo_field(structure)) {
    owner = table_by_alias(memo_owner);
    if (owner == nullptr ||
        (owner->table->memo() == nullptr && !owner->table->size_fit().memo.missing)) {
      report(kNoAlias, texts::kNoAlias, std::string(memo_owner));
      return false;
    }
  }
  if (!valid_structure(structure)) {
    report(kArgumentError, texts::kArgumentError, shown);
    return false;
  }
  std::string new_alias(alias);
  // Checked before the file is made, so a refused alias leaves no new file behind.
  if (!accept_alias(new_alias, path)) return false;
  set_current(lowest_free_slot());
  if (current_ > kMaxSlots) return false;
  std::unique_ptr<File> file;
  if (!create_file(shown, path, DbfFile::new_table(structure, clock_.today(), code_page),
                   OpenMode::create_new_locked, &file)) {
    return false;
  }
  Result<std::unique_ptr<DbfFile>> table = DbfFile::open(std::move(file));
  if (!table || !table.value()->measure()) {
    // Read back from the descriptor that wrote it: no other file can be opened in its place.
    report(kOpenError, texts::kOpenError, shown);
    return false;
  }
  Slot& into = slot(current_);
  into.shown = shown;
  into.table = std::move(*table);
  // owner is still good although slot() may have grown the vector, since growth moves the pointers
  // and not the Slots.
  if (owner != nullptr) into.table->borrow_memo(owner->table->memo());
  into.alias = std::move(new_alias);
  return true;
}

bool TableEngine::create_file(const std::string& shown, const ProgramPath& path,
                              std::string_view bytes, OpenMode mode, std::unique_ptr<File>* kept) {
  // Once made, the file is written again on Retry, never made anew: a new-only create would
  // then find its own file in the way.
  std::unique_ptr<File> file;
  for (;;) {
    Status status;
    if (!file) {
      Result<std::string> host = resolve_path(fs_, path);
      Result<std::unique_ptr<File>> opened =
          host ? fs_.open(*host, mode) : Result<std::unique_ptr<File>>(host.status());
      if (opened) {
        file = std::move(*opened);
      } else {
        status = opened.status();
      }
    }
    // Each try writes all the bytes from the start, so a Retry covers whatever a failed write
    // left. Without a file, status still holds the failure to open it.
    if (file) status = file->write_at(0, bytes.data(), bytes.size());
    if (status) {
      if (kept != nullptr) *kept = std::move(file);
      return true;
    }
    if (!operator_chose_retry(kCreateError, kCreateErrorText, shown, status)) return false;
  }
}

// Takes a slot number, a letter or an alias, tried in that order. A lone letter from A to K
// therefore means slots 1 to 11, even when a table has that letter as its alias.
bool TableEngine::select(std::string_view alias_or_slot_number) {
  std::string_view text = alias_or_slot_number;
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  int number = 0;
  // Clearing bit 0x20 turns a small letter into its capital: 0x61 (a) becomes 0x41 (A).
  const char letter = text.size() == 1 ? static_cast<char>(text[0] & ~0x20) : '\0';
  if (all_digits(text)) {
    // More than three digits go straight to a number out of range, so std::stoi cannot overflow;
    // 0007 is refused as well.
    number = text.size() > 3 ? kMaxSlots + 1 : std::stoi(std::string(text));
    // 0 asks for a free slot; with all 250 taken this gives 251, which the range check below
    // reports.
    if (number == 0) number = lowest_free_slot();
  } else if (letter >= 'A' && letter <= 'K') {
    number = letter - 'A' + 1;
  } else {
    for (std::size_t i = 0; i < slots_.size() && number == 0; ++i) {
      const auto& s = slots_[i];
      if (s && s->table && equal_ignoring_case(s->alias, text)) number = static_cast<int>(i + 1);
    }
  }
  if (number < 1 || number > kMaxSlots) {
    report(kNoAlias, texts::kNoAlias, std::string(alias_or_slot_number));
    return false;
  }
  set_current(number);
  return true;
}

// Unlike in select, 0 does not stand for a free slot here and is reported.
bool TableEngine::select_slot(int number) {
  if (number < 1 || number > kMaxSlots) {
    report(kNoAlias, texts::kNoAlias, std::to_string(number));
    return false;
  }
  set_current(number);
  return true;
}

// Without a current slot state the answer is an empty structure, and no alert is raised.
STRU TableEngine::structure() const {
  const Slot* s = current_slot_state();
  return s ? s->table->layout().structure() : STRU{};
}

std::uint8_t TableEngine::code_page() const {
  const Slot* s = current_slot_state();
  return s ? s->table->layout().code_page : 0;
}

std::string TableEngine::alias() const {
  const Slot* s = current_slot_state();
  return s ? s->alias : std::string();
}

}  // namespace campofix::platform
