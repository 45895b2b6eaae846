// Code page 850 bytes become UTF-8: ASCII as it is (CR and LF of memo texts included, which
// the quotes carry), every byte from 0x80 as the code page's own character, so that each
// value reads back as the bytes it was.
#include "driver/divergence_file.h"

#include <charconv>
#include <cstdint>
#include <utility>

#include "driver/divergence_texts.h"
#include "driver/run_file_error.h"
#include "platform/console/cp850.h"
#include "platform/files/file_tools.h"
#include "platform/files/program_path.h"

namespace campofix::driver {
namespace {

constexpr std::size_t kBufferBytes = 64 * 1024;

std::string_view reason_word(repair::DivergenceReason reason) {
  switch (reason) {
    case repair::DivergenceReason::conflict:
      return texts::kReasonConflict;
    case repair::DivergenceReason::cut:
      return texts::kReasonCut;
    case repair::DivergenceReason::rounded:
      return texts::kReasonRounded;
    case repair::DivergenceReason::width:
      return texts::kReasonWidth;
    case repair::DivergenceReason::type:
      return texts::kReasonType;
    case repair::DivergenceReason::incomplete:
      return texts::kReasonIncomplete;
  }
  return texts::kReasonType;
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

void DivergenceFile::start_run() {
  auto host = platform::resolve_path(fs_, platform::ProgramPath::parse(kDivergenceFileName));
  if (!host) return;  // nothing of that name
  for (;;) {
    const platform::Status removed = fs_.remove(*host);
    if (removed || fs_.kind(*host) == platform::FileKind::none) return;
    if (!retry_after(RunFileStep::create, removed)) {
      given_up_ = true;
      return;
    }
  }
}

bool DivergenceFile::open_file() {
  while (!file_ && !given_up_) {
    platform::Status failure;
    auto host = platform::resolve_path(fs_, platform::ProgramPath::parse(kDivergenceFileName));
    if (host) {
      auto file = platform::create_log_file(fs_, *host, platform::LogAccess::owner_only);
      if (file) {
        file_ = std::move(*file);
        buffer_.insert(0, texts::kDivergenceHeader);
        return true;
      }
      failure = file.status();
    } else {
      failure = host.status();
    }
    if (!retry_after(RunFileStep::create, failure)) given_up_ = true;
  }
  return file_ != nullptr;
}

void DivergenceFile::begin_table() {
  table_start_ = end_ + buffer_.size();
  table_made_file_ = false;
  table_rows_ = 0;
}

void DivergenceFile::abandon_table() {
  if (table_rows_ == 0 || !file_) return;
  rows_ -= table_rows_;
  --tables_;
  table_rows_ = 0;
  if (table_made_file_) {
    file_.reset();
    buffer_.clear();
    end_ = 0;
    auto host = platform::resolve_path(fs_, platform::ProgramPath::parse(kDivergenceFileName));
    if (host) (void)fs_.remove(*host);
    return;
  }
  if (table_start_ >= end_) {
    buffer_.resize(static_cast<std::size_t>(table_start_ - end_));
    return;
  }
  buffer_.clear();
  for (;;) {
    const platform::Status cut = file_->truncate(table_start_);
    if (cut) break;
    if (!retry_after(RunFileStep::write, cut)) {
      file_.reset();
      given_up_ = true;
      return;
    }
  }
  end_ = table_start_;
}

void DivergenceFile::add(const repair::Divergence& d) {
  if (!file_) {
    if (!open_file()) return;
    table_made_file_ = true;
  }
  put_number(buffer_, company_);
  buffer_ += ',';
  put_field(buffer_, d.table);
  buffer_ += ',';
  put_number(buffer_, d.record);
  buffer_ += ',';
  put_field(buffer_, d.field);
  buffer_ += ',';
  put_field(buffer_, d.kept);
  buffer_ += ',';
  put_field(buffer_, d.dropped);
  buffer_ += ',';
  put_number(buffer_, d.position);
  buffer_ += ',';
  buffer_ += reason_word(d.reason);
  buffer_ += "\r\n";
  ++rows_;
  if (table_rows_++ == 0) ++tables_;
  if (buffer_.size() >= kBufferBytes) write_out(false);
}

void DivergenceFile::flush() { write_out(false); }

void DivergenceFile::write_out(bool quietly) {
  if (!file_ || buffer_.empty()) return;
  for (;;) {
    const platform::Status written = file_->write_at(end_, buffer_.data(), buffer_.size());
    if (written) {
      end_ += buffer_.size();
      buffer_.clear();
      return;
    }
    if (quietly || !retry_after(RunFileStep::write, written)) {
      file_.reset();
      given_up_ = true;
      buffer_.clear();
      return;
    }
  }
}

bool DivergenceFile::retry_after(RunFileStep step, const platform::Status& failure) {
  return retry_run_file(errors_, step, kDivergenceFileName, failure);
}

std::string DivergenceFile::summary() const {
  if (rows_ == 0) return {};
  return platform::cp850_to_utf8(
      std::string(texts::kSummaryStart) +
      counted(rows_, texts::kValueNotKept, texts::kValuesNotKept) + std::string(texts::kSummaryIn) +
      counted(tables_, texts::kTable, texts::kTables) + std::string(texts::kSummarySee) +
      std::string(kDivergenceFileName));
}

}  // namespace campofix::driver
