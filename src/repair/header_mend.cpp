// The mend is made on the file, not through the engine: the file system copies the table its
// cheapest way (a clone shares its blocks), the copy is cut after the records and given the
// end byte, bytes 1-7 of its header are written, and the records holding references to blank
// are written again with them blank. Then both files are read back a run of whole records at
// a time: the copy must hold the original's bytes up to the end of the records, with the
// patch in bytes 1-7 and those references blank, and the end byte after them, nothing else.
#include "repair/header_mend.h"

#include <algorithm>
#include <memory>

#include "platform/files/file_copy.h"
#include "platform/files/program_path.h"
#include "platform/table/header_start.h"
#include "repair/memo_references.h"
#include "repair/repair_texts.h"
#include "repair/temporary_files.h"

namespace campofix::repair {
namespace {

using platform::Status;

constexpr std::size_t kPieceBytes = 64 * 1024;
constexpr std::size_t kChunk = std::size_t{1} << 20;
constexpr char kEndOfFile = 0x1A;

// What the mended copy holds: the original's header with `patch` at kHeaderUpdateOffset, its
// `records` whole records of `length` bytes with the references of `places` that name no memo
// of `memo` blank (none without places), and the end byte.
struct Patch {
  std::uint64_t header_length = 0;
  std::size_t length = 1;
  std::uint64_t records = 0;
  std::string header;
  std::vector<MemoPlace> places;
  const platform::MemoFit* memo = nullptr;
  std::uint64_t size() const { return header_length + records * length; }
};

// Reads the original's whole records a run at a time as the copy holds them, the references
// blanked: `each(offset, bytes, count, first)` for each run, `first` its first record's number.
template <class Each>
Status for_each_run(platform::File& from, const Patch& patch, Each&& each) {
  const std::uint64_t per_run = std::max<std::uint64_t>(1, kChunk / patch.length);
  std::vector<char> bytes(static_cast<std::size_t>(per_run * patch.length));
  for (std::uint64_t first = 0; first < patch.records; first += per_run) {
    const std::uint64_t records = std::min(per_run, patch.records - first);
    const std::size_t count = static_cast<std::size_t>(records * patch.length);
    const std::uint64_t offset = patch.header_length + first * patch.length;
    auto got = platform::read_full(from, offset, bytes.data(), count);
    if (!got) return got.status();
    if (got.value() != count) return Status(platform::Errc::io);
    if (Status s = each(offset, bytes.data(), records, first + 1); !s) return s;
  }
  return Status::ok();
}

// The copy `to` is what `patch` says `from` becomes. Errc::io when it is not. The bytes read
// go to `meter`.
Status verify(platform::File& from, platform::File& to, const Patch& patch,
              platform::Meter& meter) {
  const auto size = to.size();
  if (!size) return size.status();
  if (size.value() != patch.size() + 1) return Status(platform::Errc::io);
  std::vector<char> found(std::max<std::size_t>(kChunk, patch.length) + patch.length);
  const auto same = [&](std::uint64_t offset, const char* expected, std::size_t count) {
    auto got = platform::read_full(to, offset, found.data(), count);
    if (!got) return got.status();
    if (got.value() != count || !std::equal(expected, expected + count, found.data())) {
      return Status(platform::Errc::io);
    }
    meter.at(offset + count, patch.size() + 1);
    return Status::ok();
  };
  std::string header(static_cast<std::size_t>(patch.header_length), '\0');
  auto got = platform::read_full(from, 0, header.data(), header.size());
  if (!got) return got.status();
  if (got.value() != header.size()) return Status(platform::Errc::io);
  header.replace(platform::kHeaderUpdateOffset, patch.header.size(), patch.header);
  if (Status s = same(0, header.data(), header.size()); !s) return s;
  Status records = for_each_run(
      from, patch,
      [&](std::uint64_t offset, char* bytes, std::uint64_t count, std::uint64_t first) {
        if (!patch.places.empty()) {
          blank_references(bytes, count, patch.length, first, patch.places, *patch.memo, nullptr,
                           {}, nullptr);
        }
        return same(offset, bytes, static_cast<std::size_t>(count * patch.length));
      });
  if (!records) return records;
  return same(patch.size(), &kEndOfFile, 1);
}

// The references that name no memo, blanked in the copy `to` of `from`, each told as a row;
// how many of each M field's, in `per_place`.
Status blank_in_copy(platform::File& from, platform::File& to, const Patch& patch,
                     const std::string& XARQ, DivergenceSink* divergences,
                     std::vector<std::uint64_t>& per_place) {
  return for_each_run(
      from, patch,
      [&](std::uint64_t offset, char* bytes, std::uint64_t count, std::uint64_t first) {
        if (blank_references(bytes, count, patch.length, first, patch.places, *patch.memo,
                             &per_place, XARQ, divergences) == 0) {
          return Status::ok();
        }
        return to.write_at(offset, bytes, static_cast<std::size_t>(count * patch.length));
      });
}

// The patched copy of `from` at `to`, flushed and checked; both steps told to `progress`.
Status make_patched_copy(platform::FileSystem& fs, const std::string& from, const std::string& to,
                         const Patch& patch, const std::string& XARQ, DivergenceSink* divergences,
                         std::vector<std::uint64_t>& per_place, platform::Progress* progress) {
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
  if (Status s = copy.truncate(patch.size()); !s) return s;
  if (Status s = copy.write_at(patch.size(), &kEndOfFile, 1); !s) return s;
  if (Status s =
          copy.write_at(platform::kHeaderUpdateOffset, patch.header.data(), patch.header.size());
      !s) {
    return s;
  }
  if (!patch.places.empty()) {
    if (Status s = blank_in_copy(*source.value(), copy, patch, XARQ, divergences, per_place); !s) {
      return s;
    }
  }
  if (Status s = copy.sync(); !s) return s;
  // Read back as a rebuild is, from what the host holds of it once synced.
  platform::StepMeter reading(progress, platform::Step::read_back);
  return verify(*source.value(), copy, patch, reading);
}

// The totals of the mended table: the original's, but for the references set blank.
ControlTotals after_blanking(ControlTotals totals, const std::vector<MemoPlace>& places,
                             const std::vector<std::uint64_t>& per_place) {
  for (std::size_t p = 0; p < places.size(); ++p) {
    for (FieldTotal& field : totals.fields) {
      if (field.type != 'M' || field.name != places[p].name) continue;
      field.filled -= std::min(field.filled, per_place[p]);
      field.blanked = per_place[p];
      break;
    }
  }
  return totals;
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
                               const DamageMends& mends, DivergenceSink* divergences,
                               RebuildTotals& totals, const std::function<bool()>& hold_alerts) {
  platform::TableEngine& tables = context.tables;
  platform::TableEngine::Job job(tables);
  if (hold_alerts) job.hold_alerts(hold_alerts);
  (void)tables.select_slot(source);
  const platform::SizeFit fit = tables.size_fit();
  const ControlTotals counted = [&] {
    platform::StepMeter totalling(context.progress, platform::Step::totals);
    return count_totals(tables, source, &totalling);
  }();
  Patch patch;
  patch.header_length = fit.header_length;
  patch.length = std::max<std::size_t>(1, fit.record_length);
  patch.records = fit.whole;
  patch.header =
      platform::header_update(context.clock.today(), static_cast<std::uint32_t>(fit.whole));
  if (mends.references) patch.places = memo_places(tables.structure());
  patch.memo = &fit.memo;
  std::vector<std::uint64_t> per_place(patch.places.size());
  if (divergences != nullptr) divergences->begin_table();
  Status made = job.given_up() ? Status(platform::Errc::io) : Status::ok();
  if (made) {
    made = make_patched_copy(context.fs, from,
                             platform::host_child(directory, std::string(kRebuildTable)), patch,
                             XARQ, divergences, per_place, context.progress);
  }
  // The rows in the records' order: the references blanked, then what follows the records.
  if (made && divergences != nullptr && !add_cut_rows(tables, XARQ, *divergences)) {
    made = Status(platform::Errc::io);
  }
  if (!made) {
    if (divergences != nullptr) divergences->abandon_table();
    return std::string(texts::why_failed(made.code()));
  }
  // Its records are the original's bytes but for the references blanked, read back so.
  totals = {counted, after_blanking(counted, patch.places, per_place)};
  return {};
}

}  // namespace campofix::repair
