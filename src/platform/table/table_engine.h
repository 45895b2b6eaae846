// The table engine: numbered slots, one current; each open table has an alias. Tables are
// dBASE III PLUS files with dBASE memo files, opened exclusively and read-write; all I/O
// goes through FileSystem. Failures go to the ErrorHandler (Retry repeats, Default lets
// the operation fail); a sharing violation fails quietly. Names and paths are program
// paths ("\" separated, letter case ignored on the host).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors/error_handler.h"
#include "platform/files/file_system.h"
#include "platform/files/program_path.h"
#include "platform/progress.h"
#include "platform/table/dbf_header.h"
#include "platform/table/field_codec.h"
#include "platform/table/field_def.h"
#include "platform/table/memo_file.h"
#include "platform/table/size_fit.h"
#include "platform/table/value.h"
#include "platform/table/value_check.h"
#include "platform/time/clock.h"

namespace campofix::platform {

class DbfFile;

// The value errors a write reports to the handler: "Data type error" (a value of another
// type; nothing is written) and "Data width error" (a number too wide; the field is filled
// with asterisks). A record loop silences one on a field once the operator has answered it
// there with Default, so that it is answered the same way for the rest of the table.
struct ValueAlerts {
  bool type = true;
  bool width = true;
};

// How tables are opened: exclusively for reading and writing (the repair), or only for
// reading under the same lock (the check), so that both find the same tables in use.
enum class TableAccess { read_write, read_only };

// How an open meets a table with M fields whose memo file is not there: the open-error alert
// (the form's run, as ever), or the table opened without it, its memos read as no text and
// the missing file named among its damage (SizeFit), so that it can be said and mended.
enum class MissingMemo { alert, damage };

class TableEngine {
 public:
  // `clock` gives the date written into the header of a table that changed.
  TableEngine(FileSystem& fs, ErrorHandler& errors, Clock& clock,
              TableAccess access = TableAccess::read_write);
  ~TableEngine();
  TableEngine(const TableEngine&) = delete;
  TableEngine& operator=(const TableEngine&) = delete;

  // Where a name without a directory is sought (the default directory, then the search
  // path, directories separated by ";" or ",") and where new tables are created. Empty:
  // the working directory.
  void set_default_directory(std::string program_path);
  void set_search_path(std::string program_path);
  // Where the tables' reads that take long tell how far they have come (may be null, as at
  // the start): the measure of a table at its open (Step::examination) and a read back
  // (Step::read_back).
  void set_progress(Progress* progress) { progress_ = progress; }
  Progress* progress() const { return progress_; }

  // Opens in a new slot (which becomes current) or in the current one (its table closed
  // first). ".dbf" is added when the name has no extension. No alias: the base name upper
  // case. False when the open failed (after the handler, or quietly for a sharing
  // violation); no table is then open in that slot, and a new slot stays current.
  // `shown_as`, when given, is the name alerts give the table (and its memo file) instead of
  // `name`: a table built under a temporary name is shown as the table it is built for.
  bool open(std::string_view name, bool new_slot, std::string_view alias = {},
            std::string_view shown_as = {});
  // The same for `file_name` taken as one name, never split at "\" (a name from a
  // directory listing), inside the program path `directory`; sought as above when
  // `directory` is empty.
  bool open_in(std::string_view directory, std::string_view file_name, bool new_slot,
               std::string_view alias = {}, MissingMemo missing = MissingMemo::alert);
  STRU structure() const;  // empty when the current slot holds no table
  // The current table's code-page mark (header byte 29); 0 when the slot holds no table.
  std::uint8_t code_page() const;

  // In the default directory, replacing a file of that name; with an M field also a new
  // empty memo file. The table is left closed, the current slot unchanged. `new_only`
  // makes both files new or fails: nothing in the way (a link above all) is written through.
  enum class Creation { replace, new_only };
  bool create(std::string_view name, const STRU& structure, Creation how = Creation::replace,
              std::string_view shown_as = {});
  // A new table (as Creation::new_only) opened in a new slot from the descriptor that made
  // it, locked from the start: its name is never looked up again, so nothing put under it
  // in between (a link above all) is ever opened. It gets no memo file of its own: with an
  // M field it shares the one of the open table `memo_owner`, so a memo reference copied
  // between the two means the same memo (copy_memo_reference); memos are read through it,
  // never appended. An empty alias is the name's, as for open; `shown_as` as for open. Its
  // header's code-page mark (byte 29) is `code_page`, the one a reader decodes its text by.
  bool create_open(std::string_view name, const STRU& structure, std::string_view alias,
                   std::string_view memo_owner = {}, std::string_view shown_as = {},
                   std::uint8_t code_page = 0);

  // An alias (letter case ignored), a slot number ("0": the lowest free slot) or one of
  // the slot letters A to K. An unknown alias goes to the handler and changes nothing.
  bool select(std::string_view alias_or_slot_number);
  bool select_slot(int number);  // 1 to 250, as select("N") without the parsing
  int current_slot() const { return current_; }
  std::string alias() const;  // of the current slot, "" when empty

  // A blank record at the end; the corruption alert when the table's record length is not
  // what its fields give (the table then reads no record either).
  void append();
  // At end of file a field reads as the empty value of its type.
  Value read(std::string_view name);  // first field of that name; nil when none
  Value read(int position);           // 1-based; nil for 0 or past the count
  // As read(position), into `value`: its storage is reused, so a record loop reading each
  // field into the same Value does not allocate once the texts have their room.
  void read_into(int position, Value& value);
  // Nothing is written at end of file or to a name the table lacks.
  void write(std::string_view name, const Value& value);
  // Fast paths for record loops: the 1-based position of the first field of that name
  // (0 when none), and a write by position with the rules of a write by name, but for the
  // value errors `alerts` leaves unreported. Returns what the field made of the value (ok
  // also when nothing was written: at end of file, a bad position, a failure given up).
  int field_position(std::string_view name) const;
  EncodeResult write(int position, const Value& value, ValueAlerts alerts = {});
  // The current record's stored bytes of field `position`; empty at end of file or for a
  // bad position. Valid until this slot's table moves, appends, is flushed or closes.
  std::string_view read_raw(int position);
  // The current record's stored bytes: the deletion mark, then each field, the first at 1
  // and each after the one before it. Empty at end of file; valid as read_raw's.
  std::string_view read_record();
  // Stores `bytes` as they are; a bad position or a length other than the field's width
  // is an argument error. Nothing is written at end of file.
  void write_raw(int position, std::string_view bytes);

  // The current record's deletion mark; false at end of file. Nothing is marked there.
  bool deleted();
  void set_deleted(bool deleted);
  // Field `position` of the current record takes, as stored, the memo reference of field
  // `from_position` of slot `from_slot`'s current record. Both fields are M and both
  // tables share one memo file (create_open); anything else is an argument error.
  void copy_memo_reference(int position, int from_slot, int from_position);
  // Fields `position` to `position + count - 1` of the current record take, as stored, the
  // bytes of fields `from_position` onwards of slot `from_slot`'s current record, in one
  // copy: a record loop's fields of one definition in both tables. The two runs must span
  // the same bytes, or it is an argument error. Nothing is copied at either's end of file.
  void copy_fields(int position, int from_slot, int from_position, int count);
  // How the current table's header count and lengths fitted its file size when it was
  // opened; a default SizeFit (which fits) when no table is open.
  SizeFit size_fit() const;
  // The records the current table reads (as its open measured them, or read_whole_records
  // made them), its appends included; 0 when no table is open.
  std::uint64_t record_count() const;
  // Whether the opens from now on judge every N, F, D and L value of the records they count
  // (the check's look; it costs the other commands nothing they use), and what the current
  // table's open found its fields' types cannot hold, field by field.
  void judge_values(bool on) { judge_values_ = on; }
  std::vector<DamagedValues> damaged_values() const;
  // The current table's file as it is now, read back as an open measures it (DbfFile::
  // fit_read_back): after a flush, whether it holds every record written. Nullopt when no
  // table is open or the read failed.
  std::optional<SizeFit> fit_read_back();
  // The current table reads every whole record present, whatever its header's count: a
  // repair of the count. Before the first move or write after its open.
  void read_whole_records();
  // Up to `max` bytes of what follows the current table's whole records, from byte `from`
  // of that tail on (see SizeFit); empty at its end, nullopt when the read failed.
  std::optional<std::string> tail_bytes(std::uint64_t from, std::size_t max);

  void go_top();
  void skip();
  bool eof() const;
  // GO: record `number` (1-based) becomes current; past the last one, end of file.
  void go_to(std::uint64_t number);

  // For a record loop whose records are merged on other threads while the engine stays on its
  // own. The current table's layout (each field's place in a record; its record count is
  // record_count()); an empty layout when no table is open.
  TableLayout layout() const;
  // Up to `count` records from record `first` (0-based) on, as stored, into `buffer`, read
  // straight from the file: not moving the table and without any alert, so that a loop may
  // read ahead and meet a failure again, in its turn, through the reads above. How many.
  // Reads of records_per_read() records from a multiple of it on are the reads the engine
  // makes as it moves from the first record on, or to one by go_to.
  Result<std::size_t> read_records(std::uint64_t first, char* buffer, std::size_t count);
  // Whole records made elsewhere, one after the other in `records`, appended as append() and
  // write_raw() of each would: some of them, at least one (see DbfFile::append_records), the
  // failures reported as append()'s; how many, 0 once a failure was given up.
  std::size_t append_records(std::string_view records);
  std::size_t records_per_read() const;
  // The current table's memos, read on another thread (empty without a memo file).
  MemoReader memo_reader() const;

  // Writes out appended records and the header's count of every open table and syncs
  // the files to disk; the files stay open.
  bool flush();

  // The engine's open-error alert (Retry, Default) for what a caller could not reach on the
  // engine's behalf, a directory of tables that may not be read, say; true for Retry.
  bool report_open_error(std::string shown, int os_code);

  // How many failures that allowed a retry (open, create, read, write) the handler answered
  // with Default: a record loop that saw one did not do all its work.
  int given_up() const { return given_up_; }

  // A piece of work that counts only when complete, such as a rebuild. While a Job lives,
  // the first failure the handler answers with Default gives the whole job up: every later
  // failure that would offer Retry fails at once, without an alert. So one failure is one
  // alert, however many buffered writes would meet it. Jobs do not nest.
  class Job {
   public:
    explicit Job(TableEngine& tables);
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;
    bool given_up() const { return given_up_; }
    // The error that was given up; meaningful once given_up().
    const EngineError& failure() const { return failure_; }
    // A job made beside other work that it counts on (a rebuild beside its backup copies)
    // shows an alert only once that work is known to be sound, as it would after it: before
    // the first failure reaches the handler, `until` is asked, once. False gives the job up
    // there without any alert, and every later failure as well: its work will not be used.
    void hold_alerts(std::function<bool()> until) { hold_ = std::move(until); }

   private:
    friend class TableEngine;
    // False once `hold_` said the work this job counts on failed.
    bool may_alert();
    TableEngine& tables_;
    bool given_up_ = false;
    EngineError failure_;
    std::function<bool()> hold_;
    bool held_back_ = false;
  };

  // Closes the current slot without writing out what it holds unwritten: for a table that
  // is about to be removed.
  void close_unsaved();
  void close();      // the current slot
  void close_all();  // and slot 1 becomes current

 private:
  struct Slot;
  struct Found;
  Slot* current_slot_state() const;
  void set_current(int number);
  Slot& slot(int number);
  int lowest_free_slot() const;
  const Slot* table_by_alias(std::string_view alias) const;
  // The name's alias when `alias` is empty; false (after the handler) when it is illegal or
  // already in use.
  bool accept_alias(std::string& alias, const ProgramPath& table);
  struct Place;
  std::vector<Place> search_places(const std::string& file_name) const;
  bool open_places(const std::vector<Place>& places, std::string alias, bool new_slot,
                   MissingMemo missing = MissingMemo::alert);
  bool open_table(const std::vector<Place>& places, std::string alias, Slot& into,
                  MissingMemo missing);
  bool open_memo(const Found& table, Slot& into, MissingMemo missing);
  Status find_table(const std::vector<Place>& places, Found& found, std::string& shown);
  // The file made and its first bytes written; `kept`, when given, receives the open file.
  bool create_file(const std::string& shown, const ProgramPath& path, std::string_view bytes,
                   OpenMode mode, std::unique_ptr<File>* kept = nullptr);
  // A failure Retry cannot mend: the handler is told (unless a job holding its alerts gives
  // up instead) and the operation fails.
  void report(int sub_code, const char* description, std::string target);
  // A failure offered with Retry and Default; false (and one more given_up()) on Default.
  bool operator_chose_retry(int sub_code, const char* description, std::string target,
                            const Status& failure);
  bool flush_slot(Slot& s, bool to_disk);
  // True once a move succeeded or its failure was given up; false when Retry was chosen.
  bool settled(const Status& status, const Slot& s);
  // The failure paths of the raw field access, kept apart from the per-field fast path.
  std::string_view read_raw_again(Slot& s, int position, Status failure);
  std::string_view read_record_again(Slot& s, Status failure);
  void bad_raw_write(const Slot& s, int position);
  void write_raw_again(Slot& s, int position, std::string_view bytes, Status failure);
  void release(Slot& s);

  FileSystem& fs_;
  ErrorHandler& errors_;
  Clock& clock_;
  OpenMode open_mode_;
  Progress* progress_ = nullptr;
  std::string default_directory_;
  std::string search_path_;
  std::vector<std::unique_ptr<Slot>> slots_;
  int current_ = 1;
  int given_up_ = 0;
  bool judge_values_ = false;
  Job* job_ = nullptr;
  Slot* selected_ = nullptr;  // slot current_ once it exists: one load on the per-field paths
};

}  // namespace campofix::platform
