// The check's scan of one company directory: the listing and the look at each table of
// CHECASTRU (table_look.h), with nothing written and nothing left behind. What it finds is
// returned for the caller to report; no line goes to the run log.
//
// Preconditions: `tables` opens read-only (TableAccess::read_only) and hands its errors to
// `alerts`; its default directory and search path are the company directory (VDIR without
// its trailing "\"). On return no table is open.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/errors/noting_error_handler.h"
#include "platform/files/file_system.h"
#include "platform/table/table_engine.h"
#include "repair/company_tables.h"
#include "repair/control_totals.h"
#include "repair/table_look.h"

namespace campofix::repair {

struct FieldCopy {
  int position = 0;  // 1-based
  platform::FIELD_DEF field;
};

struct DuplicatedName {
  std::string name;
  std::vector<FieldCopy> copies;  // every copy, in field order
};

struct TableFinding {
  TableLook look;  // what the repair run would act on: the form's run
  // A table whose file does not agree with its header, or that the form's run could not open:
  // what the unattended repair, which mends what it can of that (a count, a tail, the memo
  // file) and takes a missing memo file for damage, would act on (its own look at the table,
  // the same one it takes).
  std::optional<TableLook> mending_look;
  // The look whose fit says what damage the table shows: the form's run's, or --repair's where
  // only that one opened the table (its memo file missing).
  const TableLook& damage_look() const {
    return !look.opened && mending_look && mending_look->opened ? *mending_look : look;
  }
  std::vector<platform::NotedAlert> alerts;  // the alerts a repair run would show
  std::vector<DuplicatedName> duplicates;
  // A rebuild (of either run; --repair's where only it rebuilds the table): the other files of
  // its base name (indexes), and the control totals it must keep.
  std::vector<std::string> companions;
  std::optional<ControlTotals> totals;
};

struct CompanyFinding {
  std::string directory;  // host path; empty when the company directory does not exist
  int tables = 0;         // as the "Existem" line of a repair run counts them
  bool in_use = false;    // another run holds it: a repair would pass it over
  bool link = false;      // its name is a link: a repair would pass it over
  std::vector<platform::NotedAlert> alerts;  // a repair's for a directory it cannot read
  std::vector<TableFinding> findings;  // every table looked at, by name (named: in their order)
};

// `named`, when given: the tables to look at in place of the listing, in their order. The
// company's lock is tried all the same (a check holds no run lock).
CompanyFinding check_company(platform::FileSystem& fs, platform::TableEngine& tables,
                             platform::NotingErrorHandler& alerts, const std::string& VDIR,
                             const NamedChoice* named = nullptr);

}  // namespace campofix::repair
