// "divergencias.csv" in the working directory: one row for every value a rebuild did not
// keep exactly. CSV as RFC 4180 (comma, CR LF, double quotes where a value needs them),
// UTF-8, one header row. The file is made with its first row, so a run without any makes
// none; a file of an earlier run is continued, never emptied or removed, since the values
// of the tables that run rebuilt are in no other row (a row it left cut short is first
// ended as it stands). Rows pass through a fixed buffer to the file as they come, and a
// table's rows are written out before that table is replaced. A failure to make or write
// it goes to the error handler with Retry and Default; Default gives the file up for the
// rest of the run, which then keeps whole rows only and counts the values it lacks.
// Owns its file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "driver/run_file_error.h"
#include "platform/errors/error_handler.h"
#include "platform/files/file_system.h"
#include "repair/divergence.h"

namespace campofix::driver {

inline constexpr std::string_view kDivergenceFileName = "divergencias.csv";

class DivergenceFile final : public repair::DivergenceSink {
 public:
  DivergenceFile(platform::FileSystem& fs, platform::ErrorHandler& errors);
  ~DivergenceFile() override;  // writes out what is buffered, quietly
  DivergenceFile(const DivergenceFile&) = delete;
  DivergenceFile& operator=(const DivergenceFile&) = delete;

  // The company whose tables the next rows come from.
  void set_company(int company) { company_ = std::to_string(company); }
  // Of tables named by path: the company column is their directory as named.
  void set_company_directory(std::string directory) { company_ = std::move(directory); }
  void begin_table() override;
  void add(const repair::Divergence& divergence) override;
  // Rows made on other threads are the rows add makes, with the company as it is now.
  std::unique_ptr<repair::RowMaker> row_maker() const override;
  void add_made(std::string_view rows, std::span<const std::uint32_t> lengths) override;
  // The rows since begin_table() go, and the file too when this run made it for them.
  void abandon_table() override;
  // The rows since begin_table() are written out: the table is about to be replaced.
  void keep_table() override;
  // A failure to make or write the file, while held and told the work beside failed, takes
  // the table's rows back from the file and the buffer quietly: the file gives up nothing.
  void hold_alerts(std::function<bool()> until) override { hold_ = std::move(until); }
  // Writes out the buffered rows; the file stays open.
  void flush();

  // The values not kept this run and the tables they came from, and how many of those
  // values the file lacks (it could not be made, or was given up after a failed write).
  std::uint64_t rows() const { return rows_; }
  // The rows kept of the table begun last (none once it is abandoned).
  std::uint64_t table_rows() const { return table_rows_; }
  std::uint64_t tables() const { return tables_; }
  std::uint64_t lacking() const { return lacking_; }
  // The line for stdout once the terminal is restored (UTF-8, no line end); empty when
  // the run found no value not kept.
  std::string summary() const;
  // The run log's line when the file lacks values (code page 850); empty when it lacks none.
  std::string log_line() const;

 private:
  class Rows final : public repair::RowMaker {
   public:
    explicit Rows(std::string company) : company_(std::move(company)) {}
    void make(const repair::Divergence& row, std::string& out) const override;

   private:
    std::string company_;
  };

  bool taking_row();
  void row_taken();
  bool open_file();
  platform::Status continue_file(std::unique_ptr<platform::File> file);
  void write_out(bool quietly);
  void clear_buffer();
  void give_up();
  bool remove_made_file();
  void take_back_quietly();
  bool retry_after(RunFileStep step, const platform::Status& failure);

  platform::FileSystem& fs_;
  platform::ErrorHandler& errors_;
  std::unique_ptr<platform::File> file_;
  bool given_up_ = false;
  bool made_file_ = false;       // by this run, rather than continued
  std::string buffer_;           // whole rows only, after the lead
  std::size_t buffer_lead_ = 0;  // the header row, or the end of a row an earlier run cut
  std::uint64_t buffered_rows_ = 0;
  std::vector<std::size_t> row_ends_;  // where each buffered row ends in the buffer
  std::uint64_t end_ = 0;              // the bytes in the file, which end after a whole row
  std::string company_ = "0";
  std::uint64_t rows_ = 0;
  std::uint64_t tables_ = 0;
  std::uint64_t lacking_ = 0;
  // Where the current table's rows start (a file offset, the buffer counted as written)
  // and its counts so far.
  std::uint64_t table_start_ = 0;
  bool table_made_file_ = false;
  std::uint64_t table_rows_ = 0;
  std::uint64_t table_lacking_ = 0;
  std::function<bool()> hold_;
  bool held_back_ = false;  // the current table's rows were taken back: its next ones go too
};

}  // namespace campofix::driver
