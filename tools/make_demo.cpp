// Makes sample company directories for a first look at campofix:
//   firma1  a CLIENTES table with three copies of NOME and two of CIDADE (a few hundred
//           records, some deleted: record 1 is, and stays deleted after the repair; its
//           copies of NOME disagree, which divergencias.csv then tells), PRODUTOS with a
//           duplicated memo field, a clean FORNEC and a damaged table stored under a
//           lower-case name;
//   firma2  a damaged PEDIDOS whose backup copy in ok/ is an older one (fewer orders), so the
//           run refuses to convert it;
//   (no firma3)
//   firma4  several damaged tables: three and four copies of a name, differing types.
// The damage is in the header bytes, as real damage looks: names that differ in letter
// case, in a leading blank, after a zero byte or past the tenth character.
// Usage: make_demo DIRECTORY (DIRECTORY must not exist yet, or be empty).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/dbf_builder.h"

namespace {

namespace fs = std::filesystem;
using campofix::test_support::DbfBuilder;
using campofix::test_support::DbfImage;

// A small fixed generator, so that every demo holds the same data.
class Picker {
 public:
  unsigned next() {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 16) & 0x7FFF;
  }
  const std::string& from(const std::vector<std::string>& list) {
    return list[next() % list.size()];
  }
  bool one_in(unsigned n) { return next() % n == 0; }

 private:
  unsigned state_ = 20260102u;
};

const std::vector<std::string> kFirstNames = {"MARIA",     "JOSE",   "ANA",   "JOAO",  "ANTONIO",
                                              "FRANCISCA", "CARLOS", "PAULO", "LUCIA", "PEDRO"};
const std::vector<std::string> kLastNames = {"SILVA",   "SANTOS", "OLIVEIRA",  "SOUZA",  "LIMA",
                                             "PEREIRA", "COSTA",  "RODRIGUES", "ALMEIDA"};
const std::vector<std::string> kCities = {"SANTOS",         "CAMPINAS", "SAO PAULO", "SOROCABA",
                                          "RIBEIRAO PRETO", "JUNDIAI",  "BAURU",     "FRANCA"};
const std::vector<std::string> kProducts = {"PARAFUSO", "PORCA", "ARRUELA", "REBITE",
                                            "PREGO",    "BUCHA", "TRAVA",   "CHAVETA"};

std::string person(Picker& pick) { return pick.from(kFirstNames) + " " + pick.from(kLastNames); }

std::string money(Picker& pick) {
  const unsigned cents = pick.next() * 7u % 1000000u;
  return std::to_string(cents / 100) + "." + std::to_string(cents / 10 % 10) +
         std::to_string(cents % 10);
}

std::string date(Picker& pick) {
  char text[9];
  std::snprintf(text, sizeof text, "%04u%02u%02u", 2000 + pick.next() % 26, 1 + pick.next() % 12,
                1 + pick.next() % 28);
  return text;
}

// The table of the worked example: CODIGO, NOME, CIDADE, NOME, VALOR, CIDADE, NOME. The
// first NOME or CIDADE is left blank now and then, so that a later copy fills it.
DbfImage clientes(int records) {
  DbfBuilder table;
  table.field("CODIGO", 'N', 6)
      .field("NOME", 'C', 40)
      .field("CIDADE", 'C', 20)
      .field("nome", 'C', 30)
      .field("VALOR", 'N', 12, 2)
      .field("Cidade", 'C', 25)
      .field(" NOME", 'C', 40);
  Picker pick;
  for (int i = 1; i <= records; ++i) {
    const std::string name = person(pick);
    const std::string city = pick.from(kCities);
    const bool deleted = pick.one_in(25);
    const std::string third = pick.one_in(2) ? person(pick) : "";
    // Record 1: deleted, and a third copy of NOME that disagrees with the name kept.
    table.record({std::to_string(i), pick.one_in(3) ? "" : name, pick.one_in(4) ? "" : city, name,
                  money(pick), city, i == 1 ? "JOS\x90 DA SIL\xF0VA" : third},
                 deleted || i == 1);
  }
  return table.build();
}

DbfImage produtos() {
  DbfBuilder table;
  table.field("CODIGO", 'N', 5)
      .field("DESCRICAO", 'C', 30)
      .field("OBS", 'M', 10)
      .field("PRECO", 'N', 10, 2)
      .field("obs", 'M', 10);
  Picker pick;
  for (int i = 1; i <= 40; ++i) {
    const std::string note = "Lote " + std::to_string(100 + i) + "\r\nFornecedor " + person(pick);
    const bool first_blank = pick.one_in(2);
    table.record({std::to_string(i), pick.from(kProducts) + " " + std::to_string(i),
                  first_blank ? "" : note, money(pick), first_blank ? note : ""});
  }
  return table.build();
}

DbfImage fornec() {
  DbfBuilder table;
  table.field("CODIGO", 'N', 5)
      .field("NOME", 'C', 30)
      .field("ATIVO", 'L', 1)
      .field("DESDE", 'D', 8);
  Picker pick;
  for (int i = 1; i <= 25; ++i) {
    table.record({std::to_string(i), person(pick), pick.one_in(3) ? "F" : "T", date(pick)});
  }
  return table.build();
}

// Two names past their tenth character collide: TOTALGERAL1 and TOTALGERAL2.
DbfImage vendas() {
  DbfBuilder table;
  table.field("DATA", 'D', 8)
      .field("CLIENTE", 'N', 6)
      .field("TOTALGERAL1", 'N', 10, 2)
      .field("TOTALGERAL2", 'N', 10, 2);
  Picker pick;
  for (int i = 1; i <= 60; ++i) {
    const std::string total = money(pick);
    const bool first_zero = pick.one_in(3);
    table.record(
        {date(pick), std::to_string(1 + pick.next() % 300), first_zero ? "0" : total, total});
  }
  return table.build();
}

// The first `orders` orders; fewer make the copy an earlier state of the table took.
DbfImage pedidos(int orders) {
  DbfBuilder table;
  table.field("NUMERO", 'N', 8)
      .field("CLIENTE", 'N', 6)
      .field("DATA", 'D', 8)
      .field("data", 'D', 8);
  Picker pick;
  for (int i = 1; i <= orders; ++i) {
    const std::string when = date(pick);
    table.record({std::to_string(i), std::to_string(1 + pick.next() % 300),
                  pick.one_in(2) ? "" : when, when});
  }
  return table.build();
}

// QUANTIDADE three times (in three letter cases) and LOCAL twice, the
// second with bytes after its zero byte.
DbfImage estoque() {
  DbfBuilder table;
  table.field("PRODUTO", 'C', 30)
      .field("QUANTIDADE", 'N', 8)
      .field("quantidade", 'N', 8)
      .field("LOCAL", 'C', 10)
      .field("Quantidade", 'N', 8)
      .field(std::string("LOCAL\0AB", 8), 'C', 12);
  Picker pick;
  for (int i = 1; i <= 80; ++i) {
    const std::string count = std::to_string(pick.next() % 500);
    const std::string place = std::string("A").append(std::to_string(pick.next() % 20));
    table.record({pick.from(kProducts), pick.one_in(2) ? "" : count, count,
                  pick.one_in(4) ? "" : place, std::to_string(pick.next() % 500), place});
  }
  return table.build();
}

// OBS four times (in four spellings) and ATIVO twice.
DbfImage historic() {
  DbfBuilder table;
  table.field("CODIGO", 'N', 6)
      .field("OBS", 'C', 20)
      .field("ATIVO", 'L', 1)
      .field("obs", 'C', 20)
      .field(" OBS", 'C', 20)
      .field("ATIVO", 'L', 1)
      .field("Obs", 'C', 20);
  Picker pick;
  for (int i = 1; i <= 50; ++i) {
    table.record({std::to_string(i), pick.one_in(2) ? "" : "primeira nota",
                  pick.one_in(2) ? "T" : "F", "segunda nota", "terceira nota", "T",
                  pick.one_in(2) ? "" : "quarta nota"});
  }
  return table.build();
}

DbfImage contas() {
  DbfBuilder table;
  table.field("CONTA", 'N', 6)
      .field("SALDO", 'N', 12, 2)
      .field("VENCIMENTO", 'D', 8)
      .field("SALDO", 'N', 12, 2)
      .field("VENCIMENTO", 'D', 8)
      .field("PAGO", 'L', 1);
  Picker pick;
  for (int i = 1; i <= 45; ++i) {
    table.record(
        {std::to_string(1000 + i), pick.one_in(3) ? "0" : money(pick),
         pick.one_in(3) ? "" : date(pick), money(pick), date(pick), pick.one_in(2) ? "T" : "F"},
        pick.one_in(10));
  }
  return table.build();
}

bool write(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) std::fprintf(stderr, "make_demo: cannot write %s\n", path.string().c_str());
  return static_cast<bool>(file);
}

bool write_table(const fs::path& directory, const std::string& base, const std::string& extension,
                 const DbfImage& image) {
  if (!write(directory / (base + extension), image.dbf)) return false;
  if (image.dbt.empty()) return true;
  return write(directory / (base + (extension == ".dbf" ? ".dbt" : ".DBT")), image.dbt);
}

bool make_demo(const fs::path& root) {
  for (const char* company : {"firma1", "firma2", "firma2/ok", "firma4"}) {
    std::error_code error;
    fs::create_directories(root / company, error);
    if (error) {
      std::fprintf(stderr, "make_demo: cannot make %s\n", (root / company).string().c_str());
      return false;
    }
  }
  return write_table(root / "firma1", "CLIENTES", ".DBF", clientes(300)) &&
         write_table(root / "firma1", "PRODUTOS", ".DBF", produtos()) &&
         write_table(root / "firma1", "FORNEC", ".DBF", fornec()) &&
         write_table(root / "firma1", "vendas", ".dbf", vendas()) &&
         write_table(root / "firma2", "PEDIDOS", ".DBF", pedidos(30)) &&
         write_table(root / "firma2/ok", "PEDIDOS", ".DBF", pedidos(24)) &&
         write_table(root / "firma4", "ESTOQUE", ".DBF", estoque()) &&
         write_table(root / "firma4", "HISTORIC", ".DBF", historic()) &&
         write_table(root / "firma4", "CONTAS", ".DBF", contas());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_demo DIRECTORY\n");
    return 2;
  }
  const fs::path root = argv[1];
  std::error_code error;
  if (fs::exists(root, error) && !fs::is_empty(root, error)) {
    std::fprintf(stderr, "make_demo: %s is not empty; remove it first\n", root.string().c_str());
    return 2;
  }
  return make_demo(root) ? 0 : 1;
}
