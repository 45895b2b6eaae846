#include "platform/files/scratch_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/memory_file_system.h"

namespace campofix::platform {
namespace {

constexpr std::size_t kBlock = ScratchBytes::kBlock;

// A model of a few blocks whose bytes all differ from their neighbours'.
std::string model_bytes() {
  std::string bytes(3 * kBlock + 100, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + (i * 7) % 23);
  return bytes;
}

std::string read_all(ScratchBytes& bytes) {
  std::string out(static_cast<std::size_t>(bytes.size()), '\0');
  auto got = bytes.read_at(0, out.data(), out.size());
  EXPECT_TRUE(got);
  out.resize(got ? got.value() : 0);
  return out;
}

struct Step {
  enum Kind { write, truncate } kind;
  std::uint64_t offset;  // of a write; the size of a truncate
  std::string bytes;     // a write's; empty: the model's bytes there, as a rebuild would
};

struct Case {
  const char* what;
  std::vector<Step> steps;
  std::size_t blocks_kept;        // held as copies, with the model under it
  std::size_t bytes_at_most = 0;  // all it holds, with the model; 0: blocks_kept's
};

// The model with one byte in every 100 changed, written in order 4 KiB at a time, as a
// rebuild of a table changed throughout would be.
std::vector<Step> changed_throughout(const std::string& model) {
  std::string changed = model;
  for (std::size_t at = 50; at < changed.size(); at += 100) changed[at] ^= 1;
  std::vector<Step> steps;
  for (std::size_t at = 0; at < changed.size(); at += 4096) {
    steps.push_back({Step::write, at, changed.substr(at, 4096)});
  }
  return steps;
}

std::vector<Step> and_then(std::vector<Step> steps, std::vector<Step> more) {
  steps.insert(steps.end(), more.begin(), more.end());
  return steps;
}

// Whatever is written, read back it is what a plain file holds; held in memory are only the
// blocks that differ from the model.
TEST(ScratchBytes, ReadsWhatWasWrittenKeepingOnlyTheBlocksUnlikeTheModel) {
  const std::string model = model_bytes();
  const std::string first_half = model.substr(0, model.size() / 2);
  const std::string second_half = model.substr(model.size() / 2);
  const Case cases[] = {
      {"the model written whole, in two writes",
       {{Step::write, 0, first_half}, {Step::write, first_half.size(), second_half}},
       0},
      {"the model with one byte changed in its second block",
       {{Step::write, 0, model}, {Step::write, kBlock + 5, "#"}},
       1},
      {"a header written first unlike the model, then made the model's again",
       {{Step::write, 0, std::string(32, 'H')},
        {Step::write, 32, model.substr(32)},
        {Step::write, 0, model.substr(0, 32)}},
       1},
      {"shorter than the model, ending in another byte",
       {{Step::write, 0, model.substr(0, 2 * kBlock)}, {Step::write, 2 * kBlock, "\x1A"}},
       1},
      {"longer than the model",
       {{Step::write, 0, model}, {Step::write, model.size(), std::string(10, 'z')}},
       1},
      {"a gap left by a write past the end reads as zeros",
       {{Step::write, 2 * kBlock + 1, "x"}},
       3},
      {"cut short and grown again: zeros, not the model, past the cut",
       {{Step::write, 0, model},
        {Step::truncate, kBlock + 10, ""},
        {Step::truncate, 2 * kBlock, ""}},
       1},
      {"cut at a block's edge and written on",
       {{Step::write, 0, model}, {Step::truncate, kBlock, ""}, {Step::write, kBlock, "tail"}},
       1},
      // Blocks the writing went past keep only the runs that differ.
      {"changed throughout, written in order", changed_throughout(model), 1,
       kBlock + 3 * kBlock / 10},
      {"changed throughout, then its first bytes written again",
       and_then(changed_throughout(model), {{Step::write, 0, std::string(32, 'H')}}), 2,
       2 * kBlock + 2 * kBlock / 10},
      {"changed throughout, then cut inside a block of runs and grown again",
       and_then(changed_throughout(model),
                {{Step::truncate, kBlock + 100, ""}, {Step::truncate, 2 * kBlock + 7, ""}}),
       2, 2 * kBlock + kBlock / 10},
  };
  for (const Case& c : cases) {
    for (const bool with_model : {true, false}) {
      MemoryFileSystem memory;
      memory.add_file("model", model);
      auto opened = memory.open("model", OpenMode::read_shared);
      ASSERT_TRUE(opened);
      ScratchBytes bytes(with_model ? std::move(opened.value()) : nullptr);
      std::string plain;  // what a plain file would hold
      for (const Step& step : c.steps) {
        if (step.kind == Step::truncate) {
          ASSERT_TRUE(bytes.truncate(step.offset)) << c.what;
          plain.resize(static_cast<std::size_t>(step.offset), '\0');
          continue;
        }
        ASSERT_TRUE(bytes.write_at(step.offset, step.bytes.data(), step.bytes.size())) << c.what;
        if (plain.size() < step.offset + step.bytes.size()) {
          plain.resize(static_cast<std::size_t>(step.offset) + step.bytes.size(), '\0');
        }
        plain.replace(static_cast<std::size_t>(step.offset), step.bytes.size(), step.bytes);
      }
      EXPECT_EQ(bytes.size(), plain.size()) << c.what;
      EXPECT_EQ(read_all(bytes), plain) << c.what;
      char past_end = 0;
      auto none = bytes.read_at(plain.size(), &past_end, 1);
      ASSERT_TRUE(none);
      EXPECT_EQ(none.value(), 0u) << c.what;
      if (with_model) {
        EXPECT_EQ(bytes.blocks_kept(), c.blocks_kept) << c.what;
        EXPECT_LE(bytes.bytes_kept(),
                  c.bytes_at_most != 0 ? c.bytes_at_most : c.blocks_kept * kBlock)
            << c.what;
      } else {
        EXPECT_EQ(bytes.blocks_kept(), (plain.size() + kBlock - 1) / kBlock) << c.what;
      }
    }
  }
}

}  // namespace
}  // namespace campofix::platform
