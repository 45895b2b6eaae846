// The mend is made on the file, not through the engine: the file system copies the table its
// cheapest way (a clone shares its blocks), the copy is cut after the records and given the
// end byte, and only bytes 1-7 of its header are written. Then both files are read back
// chunk by chunk: the copy must hold the original's bytes up to the end of the records, the
// patch in bytes 1-7, and the end byte after them, nothing else.
#include "repair/header_mend.h"

#include <algorithm>
#include <memory>

#include "platform/files/file_copy.h"
#include "platform/files/program_path.h"
#include "platform/table/header_start.h"
#include "repair/repair_texts.h"
#include "repair/temporary_files.h"

namespace campofix::repair {
namespace {

using platform::Status;

constexpr std::size_t kPieceBytes = 64 * 1024;
constexpr std::size_t kChunk = std::size_t{1} << 20;
constexpr char kEndOfFile = 0x1A;

// The copy `to` is `from` up to `length` with `patch` at kHeaderUpdateOffset, then the end
// byte, and nothing more. Errc::io when it is not. The bytes read go to `meter`.
Status verify(platform::File& from, platform::File& to, std::uint64_t length,
              const std::string& patch, platform::Meter& meter) {
  const auto size = to.size();
  if (!size) return size.status();
  if (size.value() != length + 1) return Status(platform::Errc::io);
  const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, length + 1));
  const auto expected = std::make_unique_for_overwrite<char[]>(chunk);
  const auto found = std::make_unique_for_overwrite<char[]>(chunk);
  for (std::uint64_t at = 0; at <= length; at += chunk) {
    const std::size_t count =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk, length + 1 - at));
    const std::size_t original =
        static_cast<std::size_t>(std::min<std::uint64_t>(count, length - std::min(length, at)));
    auto got = platform::read_full(from, at, expected.get(), original);
    if (!got) return got.status();
    if (got.value() != original) return Status(platform::Errc::io);
    if (original < count) expected[original] = kEndOfFile;
    for (std::size_t i = 0; i < patch.size(); ++i) {
      const std::uint64_t offset = platform::kHeaderUpdateOffset + i;
      if (offset >= at && offset < at + count) expected[offset - at] = patch[i];
    }
    got = platform::read_full(to, at, found.get(), count);
    if (!got) return got.status();
    if (got.value() != count || !std::equal(expected.get(), expected.get() + count, found.get())) {
      return Status(platform::Errc::io);
    }
    meter.at(at + count, length + 1);
  }
  return Status::ok();
}

// The patched copy of `from` at `to`, flushed and checked; both steps told to `progress`.
Status make_patched_copy(platform::FileSystem& fs, const std::string& from, const std::string& to,
                         std::uint64_t length, const std::string& patch,
                         platform::Progress* progress) {
  auto source = fs.open(from, platform::OpenMode::read_shared);
  if (!source) return source.status();
  auto target = fs.open(to, platform::OpenMode::create_new);
  if (!target) return target.status();
  platform::File& copy = *target.value();
  {
    platform::StepMeter copying(progress, platform::Step::mend);
    if (auto copied = fs.copy_contents(*source.value(), copy, &copying); !copied) {
      return copied.status();
    }
  }
  if (Status s = copy.truncate(length); !s) return s;
  if (Status s = copy.write_at(length, &kEndOfFile, 1); !s) return s;
  if (Status s = copy.write_at(platform::kHeaderUpdateOffset, patch.data(), patch.size()); !s) {
    return s;
  }
  if (Status s = copy.sync(); !s) return s;
  // Read back as a rebuild is, from what the host holds of it once synced.
  platform::StepMeter reading(progress, platform::Step::read_back);
  return verify(*source.value(), copy, length, patch, reading);
}

}  // namespace

bool add_cut_rows(platform::TableEngine& tables, const std::string& XARQ,
                  DivergenceSink& divergences) {
  const platform::SizeFit fit = tables.size_fit();
  std::uint64_t from = fit.end_byte ? 1 : 0;
  for (std::uint64_t left = fit.left_over; left > 0;) {
    const std::optional<std::string> bytes = tables.tail_bytes(from, kPieceBytes);
    if (!bytes || bytes->empty()) return false;
    Divergence row;
    row.table = XARQ;
    row.record = fit.whole + 1;
    row.dropped = *bytes;
    row.reason = DivergenceReason::incomplete;
    divergences.add(row);
    from += bytes->size();
    left -= std::min<std::uint64_t>(left, bytes->size());
  }
  return true;
}

std::string build_mended_table(platform::Context& context, int source, const std::string& from,
                               const std::string& directory, const std::string& XARQ,
                               DivergenceSink* divergences, RebuildTotals& totals,
                               const std::function<bool()>& hold_alerts) {
  platform::TableEngine& tables = context.tables;
  platform::TableEngine::Job job(tables);
  if (hold_alerts) job.hold_alerts(hold_alerts);
  (void)tables.select_slot(source);
  const platform::SizeFit fit = tables.size_fit();
  const ControlTotals counted = [&] {
    platform::StepMeter totalling(context.progress, platform::Step::totals);
    return count_totals(tables, source, &totalling);
  }();
  if (divergences != nullptr) divergences->begin_table();
  bool cut_kept = !job.given_up();
  if (cut_kept && divergences != nullptr) cut_kept = add_cut_rows(tables, XARQ, *divergences);
  const std::uint64_t length = fit.header_length + fit.whole * fit.record_length;
  const std::string patch =
      platform::header_update(context.clock.today(), static_cast<std::uint32_t>(fit.whole));
  const Status made =
      cut_kept ? make_patched_copy(context.fs, from,
                                   platform::host_child(directory, std::string(kRebuildTable)),
                                   length, patch, context.progress)
               : Status(platform::Errc::io);
  if (!made) {
    if (divergences != nullptr) divergences->abandon_table();
    return std::string(texts::why_failed(made.code()));
  }
  // Its records are the original's bytes, read back so: the totals of one are the other's.
  totals = {counted, counted};
  return {};
}

}  // namespace campofix::repair
