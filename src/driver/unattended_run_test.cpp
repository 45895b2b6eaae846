// What the three commands without a terminal share, held for each of them alike: a run that
// finds no company directory to look into says so and is never "all clean".
#include "driver/unattended_run.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "driver/command_line.h"
#include "platform/program_exit.h"
#include "testing/dbf_builder.h"
#include "testing/memory_file_system.h"

namespace campofix::driver {
namespace {

using namespace platform::exit_status;

std::string table() {
  return test_support::DbfBuilder().field("A", 'C', 5).record({"x"}).build().dbf;
}

struct Ran {
  int status = 0;
  std::string out;
};

// Every word after "campofix", on `disk`.
Ran run(platform::FileSystem& disk, std::vector<const char*> words) {
  words.insert(words.begin(), "campofix");
  platform::VirtualClock clock;
  std::ostringstream out;
  std::ostringstream err;
  const int status = run_command(parse_options(static_cast<int>(words.size()), words.data()), disk,
                                 clock, out, err);
  return {status, out.str()};
}

std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> found;
  std::istringstream text(out);
  for (std::string line; std::getline(text, line);) found.push_back(line);
  return found;
}

// Tables, but none in a company directory the command looks for: each command says that it
// looked into none, with bit 8 alone, and the JSON says it too.
TEST(UnattendedRunTest, NoCompanyDirectoryIsSaidAndIsNeverClean) {
  struct {
    std::vector<const char*> words;
    std::string line;  // the line before the totals
  } const cases[] = {
      {{"--check"}, "Nenhum diret\u00f3rio de empresa firma<N> aqui."},
      {{"--check", "--first", "1", "--last", "3"},
       "Nenhum diret\u00f3rio de empresa firma1 a firma3 aqui."},
      {{"--check", "--first", "8"}, "Nenhum diret\u00f3rio de empresa firma8 a firma999 aqui."},
      {{"--repair", "--first", "1", "--last", "3", "--yes"},
       "Nenhum diret\u00f3rio de empresa firma1 a firma3 aqui."},
      {{"--restore", "--first", "2", "--last", "2"},
       "Nenhum diret\u00f3rio de empresa firma2 aqui."},
      {{"--restore", "--first", "1", "--last", "3", "--dry-run"},
       "Nenhum diret\u00f3rio de empresa firma1 a firma3 aqui."},
  };
  for (const auto& c : cases) {
    platform::MemoryFileSystem disk;
    disk.add_file("CLIENTES.DBF", table());
    disk.add_file("firmas/CLIENTES.DBF", table());
    disk.add_file("firma1000/CLIENTES.DBF", table());
    // A company outside the range of a command that names one.
    if (c.words.size() > 2) disk.add_file("firma7/CLIENTES.DBF", table());
    std::vector<const char*> words = c.words;
    const Ran text = run(disk, words);
    EXPECT_EQ(text.status, kCouldNotLook) << c.line << "\n" << text.out;
    const std::vector<std::string> said = lines_of(text.out);
    const auto total = std::find_if(said.begin(), said.end(), [](const std::string& line) {
      return line.starts_with("Total: 0 diret\u00f3rios, 0 ");
    });
    ASSERT_NE(total, said.end()) << text.out;
    ASSERT_NE(total, said.begin()) << text.out;
    EXPECT_EQ(*(total - 1), c.line) << text.out;
    words.push_back("--json");
    const Ran json = run(disk, words);
    EXPECT_EQ(json.status, kCouldNotLook);
    const nlohmann::json document = nlohmann::json::parse(json.out);
    EXPECT_EQ(document["no_company_directory"], true) << c.line;
    EXPECT_EQ(document["exit_status"], kCouldNotLook);
    EXPECT_EQ(document["totals"]["directories"], 0);
  }
}

// A company directory there, with nothing to do in it, is looked into: nothing of that.
TEST(UnattendedRunTest, ACompanyDirectoryThereIsLookedInto) {
  platform::MemoryFileSystem disk;
  disk.add_directory("firma2");
  for (const std::vector<const char*>& words :
       {std::vector<const char*>{"--check"},
        std::vector<const char*>{"--repair", "--first", "1", "--last", "3", "--yes"},
        std::vector<const char*>{"--restore", "--first", "1", "--last", "3"}}) {
    const Ran text = run(disk, words);
    EXPECT_EQ(text.status, kNothingToDo) << words[0] << "\n" << text.out;
    EXPECT_EQ(text.out.find("Nenhum"), std::string::npos) << text.out;
    std::vector<const char*> json = words;
    json.push_back("--json");
    EXPECT_EQ(nlohmann::json::parse(run(disk, json).out)["no_company_directory"], false);
  }
}

// The document lists every table looked at, each with its verdict, the clean ones too, so
// that a company's table_count is its list's length; an alert says who raised it, with its code.
TEST(UnattendedRunTest, TheDocumentListsEveryTableAndEachAlertsOrigin) {
  platform::MemoryFileSystem disk;
  disk.add_file("firma1/LIMPA.DBF", table());
  disk.add_file("firma1/2008VEND.DBF", table());  // a name no alias may take: its alert
  disk.add_file("firma1/NOMES.DBF", test_support::DbfBuilder()
                                        .field("NOME", 'C', 5)
                                        .field("nome", 'C', 5)
                                        .record({"a", "b"})
                                        .build()
                                        .dbf);
  for (const std::vector<const char*>& words :
       {std::vector<const char*>{"--check", "--json"},
        std::vector<const char*>{"--repair", "--first", "1", "--last", "1", "--yes", "--json"}}) {
    const nlohmann::json company = nlohmann::json::parse(run(disk, words).out)["companies"][0];
    ASSERT_EQ(company["table_count"], 3) << words[0];
    const nlohmann::json& tables = company["tables"];
    ASSERT_EQ(tables.size(), 3u) << words[0];
    EXPECT_EQ(tables[0]["file"], "2008VEND.DBF");
    EXPECT_EQ(tables[0]["verdict"], "pass_over");
    EXPECT_EQ(tables[0]["alerts"][0]["subsystem"], "DBF");
    EXPECT_EQ(tables[0]["alerts"][0]["code"], 1010);
    EXPECT_EQ(tables[0]["alerts"][0]["text"],
              "Error DBF/1010  Illegal characters in alias: 2008VEND");
    EXPECT_EQ(tables[1]["file"], "LIMPA.DBF");
    EXPECT_EQ(tables[1]["verdict"], "nothing");
    EXPECT_EQ(tables[2]["file"], "NOMES.DBF");
    EXPECT_EQ(tables[2]["verdict"], "rebuild");
  }
}

}  // namespace
}  // namespace campofix::driver
