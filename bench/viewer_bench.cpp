// The viewer's work per key on large run logs, through the counting real file.
//   viewer_bench make PATH BYTES     writes a run log of about BYTES bytes
//   viewer_bench view PATH [REPEATS] presses Home, End, PgUp and PgDn REPEATS times each
//                                    and prints bytes, reads and time per key, then the
//                                    peak resident memory of the process
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/call_chain.h"
#include "platform/console/console.h"
#include "platform/console/keys.h"
#include "platform/files/posix_file_system.h"
#include "platform/time/clock.h"
#include "testing/counting_file.h"
#include "testing/scripted_terminal.h"
#include "viewer/viewer.h"

namespace {

using namespace campofix;
using Clock = std::chrono::steady_clock;

// Keeps the time and the counts each time the viewer waits for a key.
class TimingTerminal final : public platform::Terminal {
 public:
  // Both references are kept, not copies, so the wrapped terminal and the counters must outlive
  // this object.
  TimingTerminal(platform::Terminal& inner, const viewer::ReadCounts& counts)
      : inner_(inner), counts_(counts) {}
  int rows() const override { return inner_.rows(); }
  int columns() const override { return inner_.columns(); }
  void present(const platform::Screen& s, const platform::CursorState& c) override {
    inner_.present(s, c);
  }
  int read_key(int timeout_ms) override {
    // A negative timeout is the viewer's wait for a key with no limit, reached once the work for
    // the last key is done. The mark is taken before the inner call, so the wait itself falls
    // after it: mark 0 stands after the first screen, mark 1 after the first key's work. Timed
    // polls leave no mark.
    if (timeout_ms < 0) marks.push_back({Clock::now(), counts_});
    return inner_.read_key(timeout_ms);
  }
  void clear_typeahead() override { inner_.clear_typeahead(); }

  struct Mark {
    Clock::time_point at;
    viewer::ReadCounts counts;
  };
  std::vector<Mark> marks;

 private:
  platform::Terminal& inner_;
  // The live counters that the counting file adds to; each mark takes a copy, so two marks can be
  // subtracted.
  const viewer::ReadCounts& counts_;
};

// Builds the log in memory and writes it in blocks, stopping at the first section that reaches
// `bytes`, so the file ends a little past the size asked. Zero or less gives a file of the end
// byte alone.
int make(const std::string& path, std::int64_t bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string block;
  std::int64_t written = 0;
  for (std::int64_t firma = 1; written < bytes; ++firma) {
    const std::string n = std::to_string(firma);
    block += "\r\n" + std::string(80, '-') + "\r\nConvertendo diretorio .\\firma" + n +
             "\\\r\nVerificando estrutura dos arquivos\r\n\r\nExistem     0 arquivos\r\n\r\n"
             "\r\nArquivos convertidos          0\r\n";
    // A block goes out at 1 MiB or when it completes the size. For 3,000,000 bytes, two blocks of
    // just over 1,048,576 are written, then one of about 900,000.
    if (block.size() >= (1u << 20) || written + static_cast<std::int64_t>(block.size()) >= bytes) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      written += static_cast<std::int64_t>(block.size());
      block.clear();
    }
  }
  out.put('\x1A');
  return out ? 0 : 1;
}

int view(const std::string& path, int repeats) {
  platform::PosixFileSystem fs;
  viewer::ReadCounts counts;
  platform::VirtualClock clock;
  platform::ScriptedTerminal scripted(25, 80, clock);
  TimingTerminal terminal(scripted, counts);
  platform::CallChain chain;
  platform::Console console(terminal, chain);
  console.set_colour("b/w");

  namespace keys = platform::keys;
  const std::vector<std::pair<const char*, int>> presses = {
      {"Home", keys::kHome}, {"End", keys::kEnd}, {"PgUp", keys::kPgUp}, {"PgDn", keys::kPgDn}};
  // The whole script is queued before the viewer starts, grouped by key, so that one key's presses
  // lie between two marks: with 200 repeats Home runs from mark 0 to 200 and End from 200 to 400.
  for (const auto& [name, key] : presses)
    for (int i = 0; i < repeats; ++i) scripted.type(key, 1);
  // Esc ends the viewer, and the wait for it gives the mark that closes the PgDn group.
  scripted.type(keys::kEsc, 1);

  const viewer::FileOpener open =
      [&](const std::string& name) -> platform::Result<std::unique_ptr<viewer::SeekableFile>> {
    auto real = viewer::RealFile::open(fs, name);
    if (!real) return real.status();
    return std::unique_ptr<viewer::SeekableFile>(
        std::make_unique<viewer::CountingFile>(std::move(real).value(), counts));
  };
  viewer::READTEXT(console, open, path);

  // One mark for each press and one for Esc: 4 * 200 + 1 = 801. Any other number means the viewer
  // did not take the script as planned, and the indexes below could run past the end.
  if (terminal.marks.size() != presses.size() * static_cast<std::size_t>(repeats) + 1) {
    std::fprintf(stderr, "viewer_bench: %s could not be shown\n", path.c_str());
    return 1;
  }
  for (std::size_t k = 0; k < presses.size(); ++k) {
    const auto& from = terminal.marks[k * static_cast<std::size_t>(repeats)];
    const auto& to = terminal.marks[(k + 1) * static_cast<std::size_t>(repeats)];
    const double us = std::chrono::duration<double, std::micro>(to.at - from.at).count();
    std::printf("  %-5s %8.1f bytes/key %5.1f reads/key %8.2f us/key\n", presses[k].first,
                static_cast<double>(to.counts.bytes - from.counts.bytes) / repeats,
                static_cast<double>(to.counts.reads - from.counts.reads) / repeats, us / repeats);
  }
  // Linux gives ru_maxrss in kilobytes, as the highest value over the life of the process.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("  peak resident memory %ld kB\n", usage.ru_maxrss);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "make" && argc == 4) return make(argv[2], std::atoll(argv[3]));
  if (command == "view" && (argc == 3 || argc == 4))
    return view(argv[2], argc == 4 ? std::atoi(argv[3]) : 200);
  std::fprintf(stderr, "usage: viewer_bench make PATH BYTES | view PATH [REPEATS]\n");
  return 2;
}
