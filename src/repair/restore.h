// The way back from a repair: the copies in the backup directory of the tables a repair
// rebuilt or mended are put back, each only while the table in place is still what the repair
// made of that copy. That is known without any record of the repair: the copy's conversion is
// made again (build_converted_table, under the rebuild's temporary name) and compared with the
// table in place, byte for byte but the header's date of last update, and the memo file in place
// with the memo copy, or with the memo copy's mend made again where the repair mended the memo
// file. What a restore replaces is first kept in the backup directory under the copy's name +
// kReplacedSuffix (whole or not at all, as every copy), so a restore can be undone by a repair;
// the copy stays where it is. Each file is put back by one rename of a verified copy
// (copy_into), the table first, so an interrupted restore leaves in place, of each, the repaired
// file or the restored one (either memo file with either table reads every memo the table
// names), and a flush that fails after a rename is said, never undone. The memo file in place is
// replaced only where the repair mended it; elsewhere, without --force, it is the memo copy byte
// for byte. A memo file the repair made for one that was missing has no copy and stays: with the
// lost memo file put back in its place, the restore gives the table its references again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/context.h"
#include "repair/company_tables.h"
#include "repair/control_totals.h"
#include "repair/repair_paths.h"

namespace campofix::repair {

inline constexpr std::string_view kReplacedSuffix = ".refeita";

enum class RestoreNeed {
  nothing,             // the table in place is the copy already
  restore,             // the table in place is the copy's rebuild: the copy goes back
  restore_changed,     // it is not, and --force puts the copy back all the same
  refuse_changed,      // it is not: the application changed it since the repair
  refuse_not_rebuilt,  // the copy has no repeated names nor a count or tail to mend: no
                       // repair made a table of it
  refuse_no_table,     // no plain file of the copy's name in place
  refuse_no_copy,      // a table named by path has no copy in the backup directory
  refuse_kept_taken,   // the name that would keep the replaced table holds something else
  refuse_name_taken,   // a name the restore works under holds no plain file (`taken`)
  pass_over,           // the table is in use by another program
  pass_over_link,      // the copy in the backup directory is a link, which is not followed
  pass_over_not_file,  // the copy in the backup directory is no plain file (a FIFO, ...)
  failed,              // a step failed (why says which)
  other_format,        // the copy's version byte is another program's format: never put back
};

// How the table in place differs from the copy's rebuild.
struct TableChange {
  bool structure = false;             // its fields or its header's sizes
  std::int64_t records_added = 0;     // negative: records gone
  std::uint64_t records_changed = 0;  // among the records both hold
  bool memo_changed = false;          // the memo file in place is not the memo copy
  bool other = false;                 // other header bytes, or what follows the records
  bool any() const {
    return structure || records_added != 0 || records_changed != 0 || memo_changed || other;
  }
};

struct RestoreResult {
  std::string XARQ;  // the copy's name in the backup directory
  RestoreNeed need = RestoreNeed::nothing;
  std::optional<std::uint8_t> version;  // the copy's version byte, when it was read
  TableChange change;
  bool restored = false;  // put back (never with dry_run)
  // False when a flush of a directory after a copy's rename failed: of the company's, the
  // table put back may not outlast a power cut yet (`restored`); of the backup directory's,
  // the rebuild kept there might not, and nothing was put back (`failed`).
  bool durable = true;
  std::string why;  // of `failed`: a run-log phrase
  // Of refuse_name_taken: the name, "ok/" before one in ok; of refuse_kept_taken: the name in
  // ok that would keep what is replaced.
  std::string taken;
  bool compared = false;  // `change` holds the comparison with the rebuild made again
  // What a restore or restore_changed puts back (with dry_run: would): the table, unless the
  // repair mended its memo file alone; the memo copy under `memo_put_back`, its name in place,
  // where the repair mended the memo file ("" otherwise); and `memo_stays`, a memo file the
  // repair made anew for one that was missing, which is left as it is (the lost one may be
  // back in its place).
  bool table_put_back = true;
  std::string memo_put_back;
  bool memo_stays = false;
  // Of the copy (before) and of its rebuild made again (after), when one was made; after
  // is counted on the table in place instead when --force puts back a changed one.
  std::optional<RebuildTotals> totals;
};

struct RestoreCompany {
  bool in_use = false;        // another run holds the company directory
  bool no_directory = false;  // the company directory does not exist
  bool link = false;          // its name is a link (the program made the name: it follows none)
  bool no_access = false;     // it cannot be locked (searched and written, not read: 0311)
  bool no_backup = false;     // it has no backup directory (a link is none)
  // Each *.DBF copy in the backup directory, by name (those that are no plain file passed
  // over); of tables named by path, each named table in its order, those without a copy
  // refused (refuse_no_copy).
  std::vector<RestoreResult> results;
};

struct RestoreChoice {
  bool dry_run = false;  // decide and say, write nothing
  bool force = false;    // put back a table the application changed
};

// Preconditions: the engine's default directory is VDIR (enter_company) and no table is
// open. Holds the company directory and its lock throughout, and removes what an
// interrupted run left there first (not with dry_run); without the lock it does nothing. Every
// table opened is closed again. With `named` only the copies of those tables (found ignoring letter
// case) are looked at.
RestoreCompany restore_company(platform::Context& context, const std::string& VDIR,
                               RestoreChoice choice, const NamedChoice* named = nullptr);

// How the table at host path `in_place` differs from the one at `made` (a rebuild made
// again), the header's date ignored. Reads only; a file that cannot be read differs in
// `other`. The records compared go to `meter` (may be null).
TableChange compare_tables(platform::FileSystem& fs, const std::string& made,
                           const std::string& in_place, platform::Meter* meter = nullptr);

}  // namespace campofix::repair
