// The table engine: numbered slots, one current; each open table has an alias. Tables are
// dBASE III PLUS files with dBASE memo files, opened exclusively and read-write; all I/O
// goes through FileSystem. Failures go to the ErrorHandler (Retry repeats, Default lets
// the operation fail); a sharing violation fails quietly. Names and paths are program
// paths ("\" separated, letter case ignored on the host).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors/error_handler.h"
#include "platform/files/file_system.h"
#include "platform/table/field_def.h"
#include "platform/table/value.h"

namespace campofix::platform {

class DbfFile;

class TableEngine {
 public:
  TableEngine(FileSystem& fs, ErrorHandler& errors);
  ~TableEngine();

  // Where a name without a directory is sought (the default directory, then the search
  // path) and where new tables are created. Empty: the working directory.
  void set_default_directory(std::string program_path);
  void set_search_path(std::string program_path);

  // Opens in a new slot (which becomes current) or in the current one (its table closed
  // first). ".dbf" is added when the name has no extension. No alias: the base name upper
  // case. False when the open failed (after the handler, or quietly for a sharing
  // violation); no table is then open in that slot.
  bool open(std::string_view name, bool new_slot, std::string_view alias = {});
  STRU structure() const;  // empty when the current slot holds no table

  // In the default directory, replacing a file of that name; with an M field also a new
  // empty memo file. The table is left closed, the current slot unchanged.
  bool create(std::string_view name, const STRU& structure);

  bool select(std::string_view alias_or_slot_number);
  int current_slot() const { return current_; }
  std::string alias() const;  // of the current slot, "" when empty

  void append();
  Value read(std::string_view name);  // first field of that name; nil when none
  Value read(int position);            // 1-based; nil for 0 or past the count
  void write(std::string_view name, const Value& value);
  // Fast paths for record loops: the 1-based position of the first field of that name
  // (0 when none), and a write by position with the rules of a write by name.
  int field_position(std::string_view name) const;
  void write(int position, const Value& value);

  void go_top();
  void skip();
  bool eof() const;

  // Writes out appended records and the header's count and syncs the files to disk;
  // the files stay open.
  bool flush();
  void close();      // the current slot
  void close_all();  // and slot 1 becomes current

 private:
  struct Slot;
  Slot* current_slot_state() const;

  FileSystem& fs_;
  ErrorHandler& errors_;
  std::string default_directory_;
  std::string search_path_;
  std::vector<std::unique_ptr<Slot>> slots_;
  int current_ = 1;
};

}  // namespace campofix::platform
