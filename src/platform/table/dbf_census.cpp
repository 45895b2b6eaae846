// The census of a table's records, which its open (and the read back of a rebuild) takes:
// how many are whole, which are damaged, the largest memo block they name. A large file
// with threads to spare is read in parts, one thread each, and the parts' censuses added
// in order, which gives what one read from the first record to the last gives.
#include <algorithm>
#include <thread>
#include <vector>

#include "platform/table/dbf_file.h"

namespace campofix::platform {
namespace {

constexpr char kDeletedFlag = '*';
constexpr char kValidFlag = ' ';

// The records of the file, as count_whole takes them in: those the header counts are records
// whatever their flag; past the count, records up to the last with a blank or "*" flag, and
// what follows that is the tail. What is not yet known to be a record waits in `pending`.
// A census of a part of the file counts as if the records before it were none; add_later
// then puts it after the census of those.
class RecordCensus {
  struct Damage {
    DamagedRecords bad_flags;
    DamagedRecords zeros;
  };

 public:
  explicit RecordCensus(std::uint64_t counted) : counted_(counted) {}
  void take(std::uint64_t number, std::string_view record, std::uint64_t memo_block) {
    largest_ = std::max(largest_, memo_block);
    const bool flagged = record[0] == kValidFlag || record[0] == kDeletedFlag;
    if (flagged) {
      good_ = number;
      largest_at_good_ = largest_;
      if (pending_.bad_flags.count + pending_.zeros.count > 0) {  // records after all
        fit_.bad_flags.add(pending_.bad_flags);
        fit_.zeros.add(pending_.zeros);
        pending_ = {};
      }
    } else {
      Damage& into = number <= counted_ ? fit_ : pending_;
      const bool zeros = std::all_of(record.begin(), record.end(), [](char c) { return c == 0; });
      (zeros ? into.zeros : into.bad_flags).add(number);
    }
    if (number == counted_) {
      largest_at_counted_ = largest_;
      counted_seen_ = true;
    }
  }
  // The census of the records that follow these, as if they had been taken after them.
  void add_later(const RecordCensus& later) {
    if (later.good_ != 0) {
      fit_.bad_flags.add(pending_.bad_flags);
      fit_.zeros.add(pending_.zeros);
      pending_ = later.pending_;
      good_ = later.good_;
      largest_at_good_ = std::max(largest_, later.largest_at_good_);
    } else {
      pending_.bad_flags.add(later.pending_.bad_flags);
      pending_.zeros.add(later.pending_.zeros);
    }
    fit_.bad_flags.add(later.fit_.bad_flags);
    fit_.zeros.add(later.fit_.zeros);
    if (later.counted_seen_) largest_at_counted_ = std::max(largest_, later.largest_at_counted_);
    largest_ = std::max(largest_, later.largest_);
  }
  // The records, and their damage and largest memo reference into `fit`.
  std::uint64_t records(SizeFit& fit) const {
    const std::uint64_t whole = std::max(good_, counted_);
    fit.bad_flags = fit_.bad_flags;
    fit.zeros = fit_.zeros;
    fit.memo_largest = whole == good_ ? largest_at_good_ : largest_at_counted_;
    return whole;
  }

 private:
  std::uint64_t counted_;   // the header's count, or the records present when fewer
  std::uint64_t good_ = 0;  // the last record with a blank or "*" flag
  std::uint64_t largest_ = 0;
  std::uint64_t largest_at_good_ = 0;
  std::uint64_t largest_at_counted_ = 0;
  bool counted_seen_ = false;  // the counted record is among those taken
  Damage fit_;
  Damage pending_;
};

// The records `first` (0-based) to `end` of the file, one thread's part: how its reads went,
// and whether they brought every record (a short read ends the census there).
struct Part {
  std::uint64_t first = 0;
  std::uint64_t end = 0;
  Status status;
  bool whole = true;
};

}  // namespace

Result<std::uint64_t> DbfFile::count_whole(std::uint64_t size, std::uint64_t count,
                                           std::vector<char>& buffer, SizeFit& fit) {
  const std::uint64_t length = layout_.record_length;
  // With a record length the fields do not give, no record is whole: every field would be
  // read from the wrong place.
  const std::uint64_t complete = layout_.record_in_place() && size >= layout_.header_length
                                     ? (size - layout_.header_length) / length
                                     : 0;
  const std::uint64_t capacity = buffer.size() / std::max<std::uint64_t>(1, length);
  std::vector<const FieldLayout*> memos;  // looked at in every record; the rest are not
  for (const FieldLayout& field : layout_.fields) {
    if (field.type == 'M') memos.push_back(&field);
  }
  const std::uint64_t counted = std::min(count, complete);
  // The records of one part through a buffer of its own.
  const auto take_part = [&](Part& part, std::vector<char>& bytes, RecordCensus& census) {
    std::uint64_t seen = part.first;
    while (seen < part.end) {
      const std::uint64_t records = std::min(capacity, part.end - seen);
      Result<std::size_t> got =
          file_->read_at(offset_of(seen), bytes.data(), static_cast<std::size_t>(records * length));
      if (!got) {
        part.status = got.status();
        return;
      }
      const std::uint64_t read = *got / length;
      for (std::uint64_t i = 0; i < read; ++i) {
        const char* record = bytes.data() + i * length;
        std::uint64_t largest = 0;
        for (const FieldLayout* field : memos) {
          largest = std::max(largest, memo_block({record + field->offset,
                                                  static_cast<std::size_t>(field->def.length)}));
        }
        census.take(++seen, {record, static_cast<std::size_t>(length)}, largest);
      }
      if (read < records) {
        part.whole = false;
        return;
      }
    }
  };
  const std::uint64_t parts =
      threads_.count > 1 && complete * length >= threads_.bytes_at_least && capacity > 0
          ? std::min<std::uint64_t>(static_cast<std::uint64_t>(threads_.count), complete / capacity)
          : 1;
  std::vector<Part> split(static_cast<std::size_t>(std::max<std::uint64_t>(parts, 1)));
  std::vector<RecordCensus> censuses(split.size(), RecordCensus(counted));
  // Parts of whole reads of the buffer, so that each reads what one reader would.
  const std::uint64_t reads = capacity > 0 ? (complete + capacity - 1) / capacity : 0;
  for (std::size_t p = 0; p < split.size(); ++p) {
    split[p].first = std::min(complete, reads * p / split.size() * capacity);
    split[p].end = std::min(complete, reads * (p + 1) / split.size() * capacity);
  }
  if (split.size() == 1) {
    split[0].end = complete;
    take_part(split[0], buffer, censuses[0]);
  } else {
    std::vector<std::thread> readers;
    for (std::size_t p = 1; p < split.size(); ++p) {
      readers.emplace_back([&, p] {
        std::vector<char> bytes(buffer.size());
        take_part(split[p], bytes, censuses[p]);
      });
    }
    take_part(split[0], buffer, censuses[0]);
    for (std::thread& reader : readers) reader.join();
  }
  RecordCensus census(counted);
  for (std::size_t p = 0; p < split.size(); ++p) {
    if (!split[p].status) return split[p].status;
    census.add_later(censuses[p]);
    if (!split[p].whole) break;
  }
  return census.records(fit);
}

}  // namespace campofix::platform
