// What a repair does with one listed table. Decided once, by the table's look
// (table_look.h): the repair run acts on it and the check reports it.
#pragma once

namespace campofix::repair {

enum class TableNeed {
  nothing,  // no field name occurs twice
  // The open failed (locked elsewhere, or given up after its alert), or a table the
  // conversion would take up is held open by another process.
  pass_over,
  rebuild,  // backup, rebuild and replacement
  // The backup copy already there is the table in place (and its memo the memo in place):
  // a conversion was cut short before the replacement. Rebuild and replace, keeping it.
  rebuild_keeping_backup,
  refuse_backup_exists,         // a backup copy of that name, of another state of the table
  refuse_backup_link,           // the backup directory is a link: the copies would land elsewhere
  refuse_backup_not_directory,  // the backup directory's name holds a file, a FIFO, ...
  // Memo files of the table's base name in more than one letter case: which one is the
  // table's cannot be told, so it is not filled from another table's memos.
  refuse_memo_spellings,
  // Another table of the company directory has the table's name in another letter case
  // (T.DBF and t.dbf): their backup copies, and their names, cannot be told apart.
  refuse_table_spellings,
  refuse_name_taken,       // a name the conversion works under holds what is no plain file
  refuse_copy_name_taken,  // the name a backup copy would take is a directory
  // The header's record count and lengths do not fit the file's size: the engine would
  // read another table than the file holds, so it is not rebuilt.
  refuse_damaged_header,
  // Its version byte is another program's (FoxPro, dBASE IV, ...): no command writes it,
  // and its format's own features are not damage. The form's run refuses one with repeated
  // names with a line of its own.
  other_format,
};

// The tables a repair run hands to CVARQUIVO (which rebuilds or refuses them with their
// lines): those with duplicated names and a header that fits their file.
inline bool goes_to_rebuild(TableNeed need) {
  return need != TableNeed::nothing && need != TableNeed::pass_over &&
         need != TableNeed::refuse_damaged_header && need != TableNeed::other_format;
}

inline bool rebuilds(TableNeed need) {
  return need == TableNeed::rebuild || need == TableNeed::rebuild_keeping_backup;
}

}  // namespace campofix::repair
