// Code page 850 bytes become UTF-8: ASCII as it is (CR and LF of memo texts included, which
// the quotes carry), every byte from 0x80 as the code page's own character, so that each
// value reads back as the bytes it was.
#include "driver/divergence_file.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <utility>

#include "driver/divergence_texts.h"
#include "driver/run_file_error.h"
#include "platform/console/cp850.h"
#include "platform/files/file_tools.h"
#include "platform/files/program_path.h"
#include "repair/report_format.h"

namespace campofix::driver {
namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;
constexpr int kColumns = 8;

// How an earlier run's file ends: after its last whole row (`whole`), and how the bytes
// after that, a row cut short, are ended so that it is a row of its own.
struct FileEnd {
  std::uint64_t whole = 0;
  std::uint64_t size = 0;
  std::string closing;
};

// Rows end with CR LF outside quotes; CR and LF inside a value are always quoted.
platform::Result<FileEnd> file_end(platform::File& file) {
  FileEnd end;
  bool quoted = false;
  bool after_cr = false;
  int fields = 1;  // of the row after the last whole one
  char chunk[64 * 1024];
  for (;;) {
    auto got = file.read_at(end.size, chunk, sizeof chunk);
    if (!got) return got.status();
    if (*got == 0) break;
    for (std::size_t i = 0; i < *got; ++i) {
      const char c = chunk[i];
      if (c == '"') quoted = !quoted;
      if (!quoted && c == ',') ++fields;
      if (!quoted && after_cr && c == '\n') {
        end.whole = end.size + i + 1;
        fields = 1;
      }
      after_cr = !quoted && c == '\r';
    }
    end.size += *got;
  }
  if (end.whole < end.size) {
    if (quoted) end.closing += '"';
    for (; fields < kColumns; ++fields) end.closing += ',';
    end.closing += after_cr ? "\n" : "\r\n";
  }
  return end;
}

std::string_view reason_word(repair::DivergenceReason reason) {
  switch (reason) {
    case repair::DivergenceReason::conflict:
      return divergence_texts::kReasonConflict;
    case repair::DivergenceReason::cut:
      return divergence_texts::kReasonCut;
    case repair::DivergenceReason::rounded:
      return divergence_texts::kReasonRounded;
    case repair::DivergenceReason::width:
      return divergence_texts::kReasonWidth;
    case repair::DivergenceReason::type:
      return divergence_texts::kReasonType;
    case repair::DivergenceReason::incomplete:
      return divergence_texts::kReasonIncomplete;
    case repair::DivergenceReason::absent_memo:
      return divergence_texts::kReasonAbsentMemo;
  }
  return divergence_texts::kReasonType;
}

void put_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// One field of a row, quoted when it holds a comma, a double quote, CR or LF. One look at
// the bytes first: most fields are plain ASCII and go across in one piece.
void put_field(std::string& out, std::string_view cp850) {
  bool quoted = false;
  bool plain = true;
  for (const char byte : cp850) {
    if (static_cast<std::uint8_t>(byte) >= 0x80) {
      plain = false;
    } else if (byte == ',' || byte == '"' || byte == '\r' || byte == '\n') {
      quoted = true;
      plain = false;
    }
  }
  if (plain) {
    out.append(cp850);
    return;
  }
  if (quoted) out += '"';
  for (const char byte : cp850) {
    const auto b = static_cast<std::uint8_t>(byte);
    if (b < 0x80) {
      if (byte == '"') out += '"';
      out += byte;
    } else {
      put_utf8(out, platform::cp850_character(b));
    }
  }
  if (quoted) out += '"';
}

// A number's digits (and sign), formatted in place, as std::to_string gives them.
template <class Integer>
void put_number(std::string& out, Integer n) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
  out.append(digits, static_cast<std::size_t>(end - digits));
}

void put_row(std::string& out, std::string_view company, const repair::Divergence& d) {
  put_field(out, company);
  out += ',';
  put_field(out, d.table);
  out += ',';
  put_number(out, d.record);
  out += ',';
  put_field(out, d.field);
  out += ',';
  put_field(out, d.kept);
  out += ',';
  put_field(out, d.dropped);
  out += ',';
  put_number(out, d.position);
  out += ',';
  out += reason_word(d.reason);
  out += "\r\n";
}

std::string counted(std::uint64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

}  // namespace

DivergenceFile::DivergenceFile(platform::FileSystem& fs, platform::ErrorHandler& errors)
    : fs_(fs), errors_(errors) {}

DivergenceFile::~DivergenceFile() {
  write_out(true);
  if (file_) (void)file_->sync();
}

bool DivergenceFile::open_file() {
  while (!file_ && !given_up_) {
    platform::Status failure;
    auto host = platform::resolve_path(fs_, platform::ProgramPath::parse(kDivergenceFileName));
    if (host) {
      const bool there = fs_.kind(*host) != platform::FileKind::none;
      auto file = platform::continue_log_file(fs_, *host, platform::LogAccess::owner_only);
      failure = file ? continue_file(std::move(*file)) : file.status();
      if (failure) {
        made_file_ = !there || end_ == 0;
        return true;
      }
    } else {
      failure = host.status();
    }
    if (!retry_after(RunFileStep::create, failure)) {
      if (held_back_) return false;
      given_up_ = true;
    }
  }
  return file_ != nullptr;
}

// The new rows go after the file's last whole row; a row an earlier run left cut short
// (a crash, a full disk) is ended as it stands, its missing columns empty, rather than
// dropped.
platform::Status DivergenceFile::continue_file(std::unique_ptr<platform::File> file) {
  auto end = file_end(*file);
  if (!end) return end.status();
  file_ = std::move(file);
  end_ = end->size;
  const std::string lead =
      end_ == 0 ? std::string(divergence_texts::kDivergenceHeader) : end->closing;
  buffer_.insert(0, lead);
  buffer_lead_ = lead.size();
  for (std::size_t& row_end : row_ends_) row_end += lead.size();
  return platform::Status::ok();
}

void DivergenceFile::begin_table() {
  held_back_ = false;
  table_start_ = end_ + buffer_.size();
  table_made_file_ = false;
  table_rows_ = 0;
  table_lacking_ = 0;
}

void DivergenceFile::abandon_table() {
  if (table_rows_ == 0) return;
  rows_ -= table_rows_;
  lacking_ -= table_lacking_;
  --tables_;
  const std::uint64_t held = table_rows_ - table_lacking_;  // in the file or the buffer
  table_rows_ = 0;
  table_lacking_ = 0;
  if (held == 0 || !file_ || held_back_) return;
  if (table_made_file_ && remove_made_file()) return;
  if (table_start_ >= end_) {
    if (given_up_) return;  // none of them reached the file
    buffer_.resize(static_cast<std::size_t>(table_start_ - end_));
    buffered_rows_ -= held;
    row_ends_.resize(static_cast<std::size_t>(buffered_rows_));
    return;
  }
  clear_buffer();
  for (;;) {
    const platform::Status cut = file_->truncate(table_start_);
    if (cut) break;
    if (!retry_after(RunFileStep::write, cut)) {
      if (!held_back_) give_up();
      return;
    }
  }
  end_ = table_start_;
}

// A file this run made for the rows of one table only goes with them; a link the
// operator made stays, and the file it leads to is cut back instead.
bool DivergenceFile::remove_made_file() {
  auto host = platform::resolve_path(fs_, platform::ProgramPath::parse(kDivergenceFileName));
  if (!host) return false;
  auto entry = fs_.info(*host, platform::Links::not_followed);
  if (!entry || entry->kind != platform::FileKind::file) return false;
  file_.reset();
  clear_buffer();
  end_ = 0;
  given_up_ = false;
  (void)fs_.remove(*host);
  return true;
}

void DivergenceFile::keep_table() { write_out(false); }

void DivergenceFile::add(const repair::Divergence& d) {
  if (taking_row()) {
    put_row(buffer_, company_, d);
    row_taken();
  }
}

std::unique_ptr<repair::RowMaker> DivergenceFile::row_maker() const {
  return std::make_unique<Rows>(company_);
}

void DivergenceFile::add_made(std::string_view rows, std::span<const std::uint32_t> lengths) {
  for (const std::uint32_t length : lengths) {
    if (taking_row()) {
      buffer_.append(rows.substr(0, length));
      row_taken();
    }
    rows.remove_prefix(length);
  }
}

// A row counted; false when it is lacking from the file rather than to be buffered.
bool DivergenceFile::taking_row() {
  ++rows_;
  if (table_rows_++ == 0) ++tables_;
  if (!file_ && !given_up_ && !held_back_ && open_file()) {
    // The table's rows start after what the file already holds and the lead.
    table_made_file_ = made_file_;
    table_start_ = end_ + buffer_.size();
  }
  if (!file_ || given_up_ || held_back_) {
    ++lacking_;
    ++table_lacking_;
    return false;
  }
  return true;
}

void DivergenceFile::row_taken() {
  ++buffered_rows_;
  row_ends_.push_back(buffer_.size());
  if (buffer_.size() >= kBufferBytes) write_out(false);
}

void DivergenceFile::Rows::make(const repair::Divergence& row, std::string& out) const {
  put_row(out, company_, row);
}

void DivergenceFile::flush() { write_out(false); }

void DivergenceFile::write_out(bool quietly) {
  if (!file_ || given_up_ || buffer_.empty()) return;
  for (;;) {
    const platform::Status written = file_->write_at(end_, buffer_.data(), buffer_.size());
    if (written) {
      end_ += buffer_.size();
      clear_buffer();
      return;
    }
    if (quietly || !retry_after(RunFileStep::write, written)) {
      if (held_back_) {
        take_back_quietly();
      } else {
        give_up();
      }
      return;
    }
  }
}

void DivergenceFile::clear_buffer() {
  buffer_.clear();
  buffer_lead_ = 0;
  buffered_rows_ = 0;
  row_ends_.clear();
}

// A write that failed may have left part of the buffer in the file (a disk that filled
// up): its whole rows stay, the rest is cut off, so that the file ends with a whole row.
// The rows that did not reach it are counted as lacking, and so is every later one. The
// file stays open to take back the rows of a table that is not replaced after all.
void DivergenceFile::give_up() {
  given_up_ = true;
  std::uint64_t keep = end_;
  std::uint64_t kept_rows = 0;
  if (file_) {
    auto size = file_->size();
    const std::uint64_t reached = size && *size > end_ ? *size - end_ : 0;
    if (reached >= buffer_lead_) keep = end_ + buffer_lead_;
    for (const std::size_t row_end : row_ends_) {
      if (row_end > reached) break;
      keep = end_ + row_end;
      ++kept_rows;
    }
    (void)file_->truncate(keep);
  }
  const std::uint64_t lost = buffered_rows_ - kept_rows;
  lacking_ += lost;
  table_lacking_ += std::min(lost, table_rows_ - table_lacking_);
  end_ = keep;
  clear_buffer();
}

// The current table's rows leave the file and the buffer as if they had never come: the
// file back to where they started (removed when it was made for them), what the buffer held
// before them kept. Its counts go when the table is abandoned.
void DivergenceFile::take_back_quietly() {
  const std::uint64_t lacking = table_rows_ - table_lacking_;
  table_lacking_ += lacking;
  lacking_ += lacking;
  if (table_made_file_ && remove_made_file()) return;
  if (table_start_ >= end_) {
    (void)file_->truncate(end_);  // what the failed write left
    buffer_.resize(static_cast<std::size_t>(table_start_ - end_));
    while (!row_ends_.empty() && row_ends_.back() > buffer_.size()) row_ends_.pop_back();
    buffered_rows_ = row_ends_.size();
    return;
  }
  clear_buffer();
  (void)file_->truncate(table_start_);
  end_ = table_start_;
}

// Held: asked once whether the work beside is sound; when not, no alert, and the table's
// rows are taken back (held_back_).
bool DivergenceFile::retry_after(RunFileStep step, const platform::Status& failure) {
  if (hold_ && !std::exchange(hold_, nullptr)()) held_back_ = true;
  if (held_back_) return false;
  return retry_run_file(errors_, step, kDivergenceFileName, failure);
}

std::string DivergenceFile::summary() const {
  if (rows_ == 0) return {};
  std::string line =
      std::string(divergence_texts::kSummaryStart) +
      counted(rows_, divergence_texts::kValueNotKept, divergence_texts::kValuesNotKept) +
      std::string(divergence_texts::kSummaryIn) +
      counted(tables_, divergence_texts::kTable, divergence_texts::kTables);
  if (lacking_ == 0) {
    line += std::string(divergence_texts::kSummarySee) + std::string(kDivergenceFileName);
  } else {
    line += "; " + std::string(kDivergenceFileName) +
            std::string(divergence_texts::kSummaryIncomplete) +
            (lacking_ == 1 ? std::string(divergence_texts::kLacksOne)
                           : std::string(divergence_texts::kLacksMany) + std::to_string(lacking_) +
                                 std::string(divergence_texts::kValues));
  }
  return platform::cp850_to_utf8(line);
}

std::string DivergenceFile::log_line() const {
  if (lacking_ == 0) return {};
  return std::string(divergence_texts::kLogLead) + std::string(kDivergenceFileName) +
         std::string(divergence_texts::kLogIncomplete) +
         repair::format_number(static_cast<long long>(lacking_)) +
         std::string(divergence_texts::kValues);
}

}  // namespace campofix::driver
