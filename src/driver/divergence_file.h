// "divergencias.csv" in the working directory: one row for every value a rebuild did not
// keep exactly. CSV as RFC 4180 (comma, CR LF, double quotes where a value needs them),
// UTF-8, one header row. The file is made with its first row, so a run without any has
// none, and one of an earlier run is removed when a confirmed run starts. Rows pass through
// a fixed buffer to the file as they come. A failure to make, write or remove it follows
// the run files' error policy (run_file_error.h). Owns its file; its texts are in
// divergence_texts.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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

  // At the start of a confirmed run: the file of an earlier run goes.
  void start_run();
  // The company whose tables the next rows come from.
  void set_company(int company) { company_ = company; }
  void begin_table() override;
  void add(const repair::Divergence& divergence) override;
  // The rows since begin_table() go, and the file too when they were its only ones.
  void abandon_table() override;
  // Writes out the buffered rows; the file stays open.
  void flush();

  // The rows written and the tables they came from.
  std::uint64_t rows() const { return rows_; }
  // The rows kept of the table begun last (none once it is abandoned).
  std::uint64_t table_rows() const { return table_rows_; }
  std::uint64_t tables() const { return tables_; }
  // The line for stdout once the terminal is restored (UTF-8, no line end); empty when
  // the run wrote no row.
  std::string summary() const;

 private:
  bool open_file();
  void write_out(bool quietly);
  bool retry_after(RunFileStep step, const platform::Status& failure);

  platform::FileSystem& fs_;
  platform::ErrorHandler& errors_;
  std::unique_ptr<platform::File> file_;
  bool given_up_ = false;
  std::string buffer_;
  std::uint64_t end_ = 0;
  int company_ = 0;
  std::uint64_t rows_ = 0;
  std::uint64_t tables_ = 0;
  // Where the current table's rows start (a file offset, the buffer counted as written) and
  // the counts before them; `table_rows_` rows of it so far.
  std::uint64_t table_start_ = 0;
  bool table_made_file_ = false;
  std::uint64_t table_rows_ = 0;
};

}  // namespace campofix::driver
