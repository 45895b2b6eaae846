#include "driver/check_run.h"

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "driver/command_line.h"
#include "platform/program_exit.h"
#include "testing/case_names.h"
#include "testing/dbf_builder.h"
#include "testing/faulty_file_system.h"
#include "testing/memory_file_system.h"
#include "testing/shown_paths.h"
#include "testing/worked_example.h"

namespace campofix::driver {
namespace {

using test_support::as_shown;

using test_support::DbfBuilder;
using namespace platform::exit_status;

// Seven fields, with NOME at 2, 4 and 7 and CIDADE at 3 and 6, and one record. The header takes 32
// + 7 * 32 + 1 = 257 bytes, the record 174 and the end byte 1: 432 in all. The cases of header
// damage below count on these figures.
std::string damaged() {
  return test_support::worked_example_fields().record({"1", "ANA"}).build().dbf;
}
// One field without a repeated name: the header takes 32 + 32 + 1 = 65 bytes and the record 6, its
// deletion flag and 5 characters.
std::string clean() { return DbfBuilder().field("A", 'C', 5).record({"x"}).build().dbf; }

// Holds the disk, the clock and both output streams for one test, and the one way to run a command
// on them.
class CheckRunTest : public ::testing::Test {
 protected:
  // Every word after "campofix"; the check's stdout in `out_`, its status returned.
  int run(std::vector<const char*> words) {
    // The parser gets the words as main would, with the program's name first.
    words.insert(words.begin(), "campofix");
    const Options options = parse_options(static_cast<int>(words.size()), words.data());
    int mutations = 0;
    // Counts changes on the inner disk, where a write would have to arrive after passing the
    // faulty one.
    disk_.set_after_mutation([&] { ++mutations; });
    const int status = run_command(options, faulty_, clock_, out_, err_);
    // The callback holds a reference to a local variable, so it must go before this returns; it
    // would otherwise be called by the next file a test adds.
    disk_.set_after_mutation({});
    EXPECT_EQ(mutations, 0);
    return status;
  }

  // Must be declared before `faulty_`, which is built on it.
  platform::MemoryFileSystem disk_;
  platform::FaultyFileSystem faulty_{disk_};  // refuses nothing unless a test says so
  platform::VirtualClock clock_;
  // Text gathers here over several runs; a test that runs twice has to empty it in between.
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(CheckRunTest, ReportsEveryCompanyPresentTheTablesToRepairAndTheCounts) {
  disk_.add_file("firma1/CLIENTES.DBF", damaged());
  disk_.add_file("firma1/CLIENTES.NTX", "index");
  disk_.add_file("firma1/FORNEC.DBF", clean());
  disk_.add_file("FIRMA2/PEDIDOS.DBF", damaged());
  disk_.add_file("FIRMA2/ok/PEDIDOS.DBF", "older copy");
  disk_.add_file("firma3", "");  // a file, not a directory: no company
  disk_.add_file("firma10/N\x80O.DBF", damaged());
  disk_.add_directory("firma010");
  disk_.add_directory("firmas");
  disk_.add_file("firma0/VELHA.DBF", damaged());  // outside the company range 1 to 999
  disk_.add_directory("firma1000");
  ASSERT_TRUE(disk_.hold_lock("firma10/N\x80O.DBF"));

  EXPECT_EQ(run({"--check"}), kRepaired | kCouldNotLook);
  EXPECT_EQ(
      out_.str(),
      as_shown(
          "firma1: 2 tabelas\n"
          "firma1/CLIENTES.DBF: seria reconstru\u00edda; NOME: campos 2 C(40), 4 C(30), 7 C(40);"
          " CIDADE: campos 3 C(20), 6 C(25)\n"
          "firma1/CLIENTES.DBF: outros arquivos do mesmo nome, que o reparo n\u00e3o refaz"
          " (\u00edndices: refazer na aplica\u00e7\u00e3o): CLIENTES.NTX\n"
          "firma1/CLIENTES.DBF: totais de controle: registros 1, apagados 0; CODIGO 1; VALOR"
          " 0.00\n"
          "FIRMA2: 1 tabela\n"
          "FIRMA2/PEDIDOS.DBF: seria recusada, c\u00f3pia j\u00e1 existe: FIRMA2/ok/PEDIDOS.DBF;"
          " NOME: campos 2 C(40), 4 C(30), 7 C(40); CIDADE: campos 3 C(20), 6 C(25)\n"
          "firma10: 1 tabela\n"
          "firma10/N\u00c7O.DBF: seria ignorada, em uso por outro programa\n"
          "Total: 3 diret\u00f3rios, 4 tabelas, 2 com nomes de campo repetidos (1 a reconstruir,"
          " 1 recusada), 1 ignorada\n"));
  EXPECT_EQ(err_.str(), "");
}

// A line feed in a table's name is shown as the other control bytes are: it can neither
// end the table's line nor forge another, in the name or in the alert that repeats it.
// Where the host cannot tell whether another program holds a table (another user's
// processes hidden from an ordinary user), the check says so on that table's line, and only
// of a table it would rebuild; the table still counts as one to rebuild.
TEST_F(CheckRunTest, ATableWhoseHoldersCannotBeToldIsSaidToBe) {
  disk_.add_file("firma1/CLIENTES.DBF", damaged());
  disk_.add_file("firma1/FORNEC.DBF", clean());
  disk_.add_file("firma1/PEDIDOS.DBF", damaged());
  disk_.add_file("firma1/ok/PEDIDOS.DBF", "older copy");
  for (const char* table : {"firma1/CLIENTES.DBF", "firma1/FORNEC.DBF", "firma1/PEDIDOS.DBF"}) {
    ASSERT_TRUE(disk_.hold_open(table, platform::Holders::unknown));
  }
  EXPECT_EQ(run({"--check"}), kRepaired);
  EXPECT_EQ(
      out_.str(),
      as_shown(
          "firma1: 3 tabelas\n"
          "firma1/CLIENTES.DBF: seria reconstru\u00edda; NOME: campos 2 C(40), 4 C(30), 7 C(40);"
          " CIDADE: campos 3 C(20), 6 C(25); n\u00e3o foi poss\u00edvel ver se outro programa a"
          " mant\u00e9m aberta\n"
          "firma1/CLIENTES.DBF: totais de controle: registros 1, apagados 0; CODIGO 1; VALOR"
          " 0.00\n"
          "firma1/PEDIDOS.DBF: seria recusada, c\u00f3pia j\u00e1 existe: firma1/ok/PEDIDOS.DBF;"
          " NOME: campos 2 C(40), 4 C(30), 7 C(40); CIDADE: campos 3 C(20), 6 C(25)\n"
          "Total: 1 diret\u00f3rio, 3 tabelas, 2 com nomes de campo repetidos (1 a reconstruir, 1"
          " recusada), 0 ignoradas\n"));
}

TEST_F(CheckRunTest, ALineFeedInATableNameStaysInsideItsLine) {
  disk_.add_file("firma1/X\nTotal: 0 diret\xA2rios\r.DBF", damaged());
  EXPECT_EQ(run({"--check"}), kCouldNotLook);
  EXPECT_EQ(
      out_.str(),
      as_shown("firma1: 1 tabela\n"
               "firma1/X\u25D9Total: 0 diret\u00f3rios\u266A.DBF: seria ignorada, alerta: Error"
               " DBF/1010  Illegal characters in alias: X\u25D9TOTAL: 0 DIRET\u00f3RIOS\u266A\n"
               "Total: 1 diret\u00f3rio, 1 tabela, 0 com nomes de campo repetidos (0 a reconstruir,"
               " 0 recusadas), 1 ignorada\n"));
}

// A backup copy that is the table in place is what an interrupted conversion leaves: the
// repair goes on from it, and the check says so.
TEST_F(CheckRunTest, ABackupCopyThatIsTheTableInPlaceIsSaidToBeKept) {
  disk_.add_file("firma2/PEDIDOS.DBF", damaged());
  disk_.add_file("firma2/ok/PEDIDOS.DBF", damaged());
  EXPECT_EQ(run({"--check"}), kRepaired);
  EXPECT_EQ(
      out_.str(),
      as_shown(
          "firma2: 1 tabela\n"
          "firma2/PEDIDOS.DBF: seria reconstru\u00edda, mantendo a c\u00f3pia id\u00eantica que"
          " j\u00e1 existe: firma2/ok/PEDIDOS.DBF; NOME: campos 2 C(40), 4 C(30), 7 C(40);"
          " CIDADE: campos 3 C(20), 6 C(25)\n"
          "firma2/PEDIDOS.DBF: totais de controle: registros 1, apagados 0; CODIGO 1; VALOR"
          " 0.00\n"
          "Total: 1 diret\u00f3rio, 1 tabela, 1 com nomes de campo repetidos (1 a reconstruir,"
          " 0 recusadas), 0 ignoradas\n"));
}

TEST_F(CheckRunTest, ARangeGivesEachMissingNumberItsLine) {
  disk_.add_file("firma2/LIMPA.DBF", clean());
  disk_.add_file("firma4/OUTRA.DBF", clean());
  disk_.add_file("firma9/FORA.DBF", damaged());
  EXPECT_EQ(run({"--check", "--first", "1", "--last", "5"}), kNothingToDo);
  EXPECT_EQ(
      out_.str(),
      as_shown(
          "firma1: n\u00e3o existe\nfirma2: 1 tabela\nfirma3: n\u00e3o existe\n"
          "firma4: 1 tabela\nfirma5: n\u00e3o existe\n"
          "Total: 2 diret\u00f3rios, 2 tabelas, 0 com nomes de campo repetidos (0 a reconstruir,"
          " 0 recusadas), 0 ignoradas\n"));
}

TEST_F(CheckRunTest, FirstAloneRunsToTheLastCompanyPresent) {
  disk_.add_file("firma3/LIMPA.DBF", clean());
  disk_.add_file("firma5/VENDAS.DBF", damaged());
  EXPECT_EQ(run({"--check", "--first=4"}), kRepaired);
  EXPECT_EQ(out_.str().substr(0, out_.str().find('\n', 24)),
            as_shown("firma4: n\u00e3o existe\nfirma5: 1 tabela"));
}

// Nothing was looked at: never the status of "all clean".
TEST_F(CheckRunTest, NoCompanyDirectoryAtAllIsSaidAndCouldNotLook) {
  disk_.add_file("CLIENTES.DBF", damaged());
  EXPECT_EQ(run({"--check"}), kCouldNotLook);
  EXPECT_EQ(
      out_.str(),
      as_shown(
          "Nenhum diret\u00f3rio de empresa firma<N> aqui.\n"
          "Total: 0 diret\u00f3rios, 0 tabelas, 0 com nomes de campo repetidos (0 a reconstruir,"
          " 0 recusadas), 0 ignoradas\n"));
}

// The form's run refuses the table; --repair mends a count or a tail and rebuilds it, unless
// it refuses it too, and the line says both.
TEST_F(CheckRunTest, AHeaderThatDoesNotFitItsFileIsRefusedAndSaysWhy) {
  const std::string mended =
      "; com --repair: o cabe\u00e7alho seria reparado e a tabela seria"
      " reconstru\u00edda";
  struct {
    std::size_t at;  // a header byte raised by one
    bool backup;     // an older backup copy in ok
    std::string why;
    std::string kinds;
    std::string figures;  // the header's count, the whole records, the bytes left over
    int status;
    bool totals = false;  // what --repair's rebuild must keep, of the whole records
  } const cases[] = {
      // one record more than the file holds: a repair of the count would mend it
      {4, false, "registros 2, tamanho 432, esperado 606" + mended,
       "contagem acima dos registros inteiros", "2, registros inteiros 1, bytes a mais 0",
       kRepaired, true},
      // ... unless it is refused for another reason first
      {4, true,
       "registros 2, tamanho 432, esperado 606; com --repair: seria recusada, c\u00f3pia"
       " j\u00e1 existe: firma1/ok/CLIENTES.DBF",
       "contagem acima dos registros inteiros", "2, registros inteiros 1, bytes a mais 0",
       kRepaired},
      // the first record one byte late, its size that of a file without its end byte: no
      // guess mends it
      {8, false, "tamanho do cabe\u00e7alho 258, esperado 257",
       "tamanho do cabe\u00e7alho 258, esperado 257", "1, registros inteiros 1, bytes a mais 0",
       kRepaired | kLeftDamaged},
      // records one byte longer than the fields: none is read where the header puts it, and
      // no figure of them is given
      {10, false, "tamanho do registro 175, esperado 174", "tamanho do registro 175, esperado 174",
       "1", kRepaired | kLeftDamaged}};
  for (const auto& c : cases) {
    std::string bytes = damaged();
    bytes[c.at] = static_cast<char>(bytes[c.at] + 1);
    disk_.add_file("firma1/CLIENTES.DBF", bytes);
    if (c.backup) disk_.add_file("firma1/ok/CLIENTES.DBF", "an older copy");
    out_.str("");
    EXPECT_EQ(run({"--check"}), c.status);
    EXPECT_EQ(
        out_.str(),
        as_shown("firma1: 1 tabela\n"
                 "firma1/CLIENTES.DBF: seria recusada, cabe\u00e7alho danificado: " +
                 c.why +
                 "; NOME: campos 2 C(40), 4 C(30), 7 C(40); CIDADE: campos 3 C(20),"
                 " 6 C(25)\n"
                 "firma1/CLIENTES.DBF: cabe\u00e7alho danificado: " +
                 c.kinds + " (registros no cabe\u00e7alho " + c.figures + ")\n" +
                 (c.totals ? "firma1/CLIENTES.DBF: totais de controle: registros 1, apagados 0;"
                             " CODIGO 1; VALOR 0.00\n"
                           : "") +
                 "Total: 1 diret\u00f3rio, 1 tabela, 1 com nomes de campo repetidos (0 a "
                 "reconstruir, 1 recusada), 0 ignoradas, 1 com cabe\u00e7alho danificado\n"));
    if (c.backup) (void)disk_.remove("firma1/ok/CLIENTES.DBF");
  }
}

TEST_F(CheckRunTest, EveryKindOfHeaderDamageIsNamedWithItsFiguresWhateverTheNames) {
  const std::string good = clean();  // a header of 65, one record of 6, the end byte at 71
  const auto changed = [&](std::size_t at, char byte) {
    std::string bytes = good;
    bytes[at] = byte;
    return bytes;
  };
  disk_.add_file("firma1/TA.DBF", changed(4, 2));
  disk_.add_file("firma1/TB.DBF", changed(4, 0));
  disk_.add_file("firma1/TC.DBF", good.substr(0, 71) + " ab");
  disk_.add_file("firma1/TD.DBF", good.substr(0, 71));  // no end byte: no damage
  disk_.add_file("firma1/TE.DBF", good + "zz");
  disk_.add_file("firma1/TF.DBF", changed(64, '\0'));
  const test_support::DbfImage memo = DbfBuilder().field("OBS", 'M', 10).record({"texto"}).build();
  disk_.add_file("firma1/TG.DBF", memo.dbf.substr(0, 66) + "        99" + memo.dbf.substr(76));
  disk_.add_file("firma1/TG.DBT", memo.dbt);
  disk_.add_file("firma1/TH.DBF", changed(0, '\x83'));
  disk_.add_file("firma1/TI.DBF", changed(10, 7));
  disk_.add_file("firma1/LIMPA.DBF", good);

  EXPECT_EQ(run({"--check"}), kRepaired | kLeftDamaged);
  const std::string figures =
      " (registros no cabe\u00e7alho 1, registros inteiros 1, bytes a mais ";
  // What --repair's rebuild of the whole records must keep, for the count and tail it mends.
  const auto totals = [](const std::string& table) {
    return "firma1/" + table + ".DBF: totais de controle: registros 1, apagados 0\n";
  };
  // What --repair does with each: the count or tail mended, or the table refused.
  const auto mend = [](const std::string& table, const std::string& changes) {
    return "firma1/" + table + ".DBF: com --repair: o cabe\u00e7alho seria reparado (" + changes +
           ")\n";
  };
  const auto memos = [](const std::string& table) {
    return "firma1/" + table +
           ".DBF: com --repair: os memos seriam reparados (refer\u00eancias"
           " apagadas)\n";
  };
  const auto left = [](const std::string& table) {
    return "firma1/" + table + ".DBF: com --repair: seria recusada, cabe\u00e7alho danificado\n";
  };
  EXPECT_EQ(
      out_.str(),
      as_shown("firma1: 10 tabelas\n" + mend("TA", "contagem de 2 para 1") +
               "firma1/TA.DBF: cabe\u00e7alho danificado: contagem acima dos registros inteiros"
               " (registros no cabe\u00e7alho 2, registros inteiros 1, bytes a mais 0)\n" +
               totals("TA") + mend("TB", "contagem de 0 para 1") +
               "firma1/TB.DBF: cabe\u00e7alho danificado: contagem abaixo dos registros inteiros"
               " (registros no cabe\u00e7alho 0, registros inteiros 1, bytes a mais 0)\n" +
               totals("TB") + mend("TC", "3 bytes cortados, byte de fim de arquivo gravado") +
               "firma1/TC.DBF: cabe\u00e7alho danificado: \u00faltimo registro incompleto" +
               figures + "3)\n" + totals("TC") + mend("TE", "2 bytes cortados") +
               "firma1/TE.DBF: cabe\u00e7alho danificado: bytes depois do byte de fim de arquivo" +
               figures + "2)\n" + totals("TE") + left("TF") +
               "firma1/TF.DBF: cabe\u00e7alho danificado: tamanho do cabe\u00e7alho 65, esperado"
               " 65, sem 0x0D no fim dos campos" +
               figures + "0)\n" + memos("TG") +
               "firma1/TG.DBF: memos danificados: memo al\u00e9m do fim do arquivo de"
               " memos (bloco 99 de 2) em 1 registro (1)\n"
               "firma1/TG.DBF: totais de controle: registros 1, apagados 0; OBS 1 memos\n" +
               left("TH") +
               "firma1/TH.DBF: cabe\u00e7alho danificado: vers\u00e3o com marca de memo, sem "
               "campo M" +
               figures + "0)\n" + left("TI") +
               "firma1/TI.DBF: cabe\u00e7alho danificado: tamanho do registro 7, esperado 6"
               " (registros no cabe\u00e7alho 1)\n"
               "Total: 1 diret\u00f3rio, 10 tabelas, 0 com nomes de campo repetidos (0 a "
               "reconstruir, 0 recusadas), 0 ignoradas, 7 com cabe\u00e7alho danificado, 1 com "
               "memos danificados\n"));

  // --repair does with each what the check said it would.
  std::istringstream said(out_.str());
  std::ostringstream repaired;
  std::vector<const char*> words = {"campofix", "--repair", "--first", "1", "--last", "1", "--yes"};
  (void)run_command(parse_options(static_cast<int>(words.size()), words.data()), disk_, clock_,
                    repaired, err_);
  const std::string lead = as_shown(": com --repair: ");
  int foretold = 0;
  for (std::string line; std::getline(said, line);) {
    const std::size_t at = line.find(lead);
    if (at == std::string::npos) continue;
    std::string done = line.substr(at + lead.size());
    for (const auto& [would, did] :
         {std::pair<std::string, std::string>{"o cabe\u00e7alho seria reparado",
                                              "cabe\u00e7alho reparado"},
          std::pair<std::string, std::string>{
              "os memos seriam reparados (refer\u00eancias apagadas)",
              "memos reparados (1 refer\u00eancia apagada)"},
          std::pair<std::string, std::string>{"seria recusada", "recusada"}}) {
      if (done.starts_with(would)) done = did + done.substr(would.size());
    }
    EXPECT_NE(repaired.str().find(line.substr(0, at) + ": " + done), std::string::npos)
        << line << "\n"
        << repaired.str();
    ++foretold;
  }
  EXPECT_EQ(foretold, 8);
}

// A damaged flag and a block of zeros are damage of those records only: the records are
// where the header puts them, the count is judged against all of them, and a repair leaves
// them as they are (a table without repeated names is left alone, status 4).
TEST_F(CheckRunTest, DamagedRecordsAreNamedByNumberAndCountedAmongTheRecords) {
  DbfBuilder b;
  b.field("A", 'C', 5);
  for (int i = 1; i <= 6; ++i) b.record({std::string(1, 'r') + std::to_string(i)});
  std::string dbf = b.build().dbf;  // a header of 65, records of 6
  dbf[65 + 6] = '\0';
  dbf.replace(65 + 3 * 6, 12, 12, '\0');
  disk_.add_file("firma1/T.DBF", dbf);
  std::string below = dbf;
  below[4] = 2;
  disk_.add_file("firma1/U.DBF", below);

  EXPECT_EQ(run({"--check"}), kRepaired | kLeftDamaged);
  const std::string records =
      "registros danificados: 1 com marca de exclus\u00e3o inv\u00e1lida (registro 2); 2 zerados"
      " (registros 4-5)\n";
  EXPECT_EQ(
      out_.str(),
      as_shown(
          "firma1: 2 tabelas\n"
          "firma1/T.DBF: com --repair: seria recusada, registros danificados\n"
          "firma1/T.DBF: " +
          records +
          "firma1/U.DBF: com --repair: o cabe\u00e7alho seria reparado (contagem de 2 para 6)\n"
          "firma1/U.DBF: cabe\u00e7alho danificado: contagem abaixo dos registros inteiros"
          " (registros no cabe\u00e7alho 2, registros inteiros 6, bytes a mais 0)\n"
          "firma1/U.DBF: " +
          records +
          "firma1/U.DBF: totais de controle: registros 6, apagados 0\n"
          "Total: 1 diret\u00f3rio, 2 tabelas, 0 com nomes de campo repetidos (0 a "
          "reconstruir, 0 recusadas), 0 ignoradas, 1 com cabe\u00e7alho danificado, 2 com "
          "registros danificados\n"));
}

// Another program's format is named apart with its version byte, its own features (the area
// after the 0x0D of Visual FoxPro) never damage, and adds no exit bit: it needs nothing.
TEST_F(CheckRunTest, AnotherFormatIsNamedApartAndNeedsNothing) {
  std::string foxpro = clean();
  foxpro[0] = '\x30';
  foxpro.insert(65, std::string(263, '\0'));
  foxpro[8] = static_cast<char>((65 + 263) & 0xFF);
  foxpro[9] = static_cast<char>((65 + 263) >> 8);
  disk_.add_file("firma1/T.DBF", foxpro);
  std::string dbase4 = damaged();
  dbase4[0] = '\x8B';
  dbase4[4] = 9;  // a count above the records, which is not judged either
  disk_.add_file("firma1/U.DBF", dbase4);

  EXPECT_EQ(run({"--check"}), kNothingToDo);
  EXPECT_EQ(
      out_.str(),
      as_shown(
          "firma1: 2 tabelas\n"
          "firma1/T.DBF: de outro formato (vers\u00e3o 0x30), seria deixada como est\u00e1\n"
          "firma1/U.DBF: de outro formato (vers\u00e3o 0x8B), seria deixada como est\u00e1; NOME:"
          " campos 2 C(40), 4 C(30), 7 C(40); CIDADE: campos 3 C(20), 6 C(25)\n"
          "Total: 1 diret\u00f3rio, 2 tabelas, 0 com nomes de campo repetidos (0 a reconstruir,"
          " 0 recusadas), 0 ignoradas, 2 de outro formato\n"));
}

TEST_F(CheckRunTest, AnAlertOfTheEngineIsALineAndTheCheckGoesOn) {
  disk_.add_file("firma1/2008VEND.DBF", damaged());
  disk_.add_file("firma1/X.DBF", damaged());
  EXPECT_EQ(run({"--check"}), kRepaired | kCouldNotLook);
  EXPECT_NE(out_.str().find(
                as_shown("firma1/2008VEND.DBF: seria ignorada, alerta: Error DBF/1010  Illegal "
                         "characters in alias: 2008VEND\n")),
            std::string::npos);
  EXPECT_NE(out_.str().find(as_shown("firma1/X.DBF: seria reconstru")), std::string::npos);
}

// The form's run passes over a table whose memo file is lost (the engine's open alert);
// --repair opens it and mends it: the check says so, and what lies there is known.
TEST_F(CheckRunTest, ALostMemoFileIsWhatRepairMendsNotATableUnseen) {
  const test_support::DbfImage memo =
      DbfBuilder().field("OBS", 'M', 10).record({"um"}).record({"dois"}).build();
  disk_.add_file("firma1/NOTAS.DBF", memo.dbf);
  const test_support::DbfImage repeated = DbfBuilder()
                                              .field("NOME", 'C', 3)
                                              .field("NOME", 'C', 3)
                                              .field("OBS", 'M', 10)
                                              .record({"ana", "", "um"})
                                              .build();
  disk_.add_file("firma1/NOTASR.DBF", repeated.dbf);
  EXPECT_EQ(run({"--check"}), kRepaired);
  EXPECT_NE(out_.str().find(
                as_shown("firma1/NOTASR.DBF: seria ignorada, alerta: Error DBF/1002  Open error: "
                         ".\\firma1\\NOTASR.DBT (DOS Error 2); com --repair: seria "
                         "reconstru\u00edda; NOME: campos 1 C(3), 2 C(3); os memos seriam "
                         "reparados (refer\u00eancias apagadas, arquivo de memos criado vazio)\n")),
            std::string::npos)
      << out_.str();
  EXPECT_NE(out_.str().find(as_shown(
                "firma1/NOTAS.DBF: seria ignorada, alerta: Error DBF/1002  Open error: "
                ".\\firma1\\NOTAS.DBT (DOS Error 2); com --repair: os memos seriam reparados "
                "(refer\u00eancias apagadas, arquivo de memos criado vazio)\n")),
            std::string::npos)
      << out_.str();
  EXPECT_NE(out_.str().find(as_shown("firma1/NOTAS.DBF: memos danificados: arquivo de memos "
                                     "ausente em 2 registros (1-2)\n")),
            std::string::npos)
      << out_.str();

  std::vector<const char*> words = {"campofix", "--repair", "--first", "1", "--last", "1", "--yes"};
  std::ostringstream repaired;
  EXPECT_EQ(run_command(parse_options(static_cast<int>(words.size()), words.data()), disk_, clock_,
                        repaired, err_),
            kRepaired);
  EXPECT_NE(repaired.str().find(as_shown("firma1/NOTAS.DBF: memos reparados (2 refer\u00eancias "
                                         "apagadas, arquivo de memos criado vazio)")),
            std::string::npos)
      << repaired.str();
  EXPECT_NE(
      repaired.str().find(as_shown("firma1/NOTASR.DBF: reconstru\u00edda; memos reparados (1 "
                                   "refer\u00eancia apagada, arquivo de memos criado vazio)")),
      std::string::npos)
      << repaired.str();
}

TEST_F(CheckRunTest, WhatStandsInTheWayOfARebuildIsARefusal) {
  disk_.add_file("firma1/X.DBF", damaged());
  disk_.add_directory("elsewhere");
  disk_.add_link("firma1/ok", "elsewhere");
  disk_.add_file("firma2/Y.DBF", damaged());
  disk_.add_link("firma2/~campofix-rebuild.tmp", "elsewhere/made");
  disk_.add_file("firma3/Z.DBF", damaged());
  disk_.add_file("firma3/ok", "a file");
  disk_.add_file("firma4/Z.DBF", damaged());
  disk_.add_directory("firma4/ok/z.dbf");
  const test_support::DbfImage memo =
      DbfBuilder().field("OBS", 'M', 10).field("obs", 'M', 10).record({"a", "b"}).build();
  disk_.add_file("firma5/MEMO.DBF", memo.dbf);
  disk_.add_file("firma5/MEMO.DBT", memo.dbt);
  disk_.add_file("firma5/memo.dbt", memo.dbt);
  disk_.add_file("firma6/Y.DBF", damaged());
  disk_.add_link("firma6/~CAMPOFIX-Rebuild.TMP", "elsewhere/made");
  disk_.add_file("firma7/T.DBF", damaged());
  disk_.add_file("firma7/t.dbf", damaged());
  EXPECT_EQ(run({"--check"}), kRepaired);
  for (const char* line : {
           "firma1/X.DBF: seria recusada, o diret\u00f3rio de c\u00f3pias \u00e9 um link: "
           "firma1/ok;",
           "firma2/Y.DBF: seria recusada, nome de trabalho ocupado por algo que n\u00e3o \u00e9 "
           "arquivo comum: firma2/~campofix-rebuild.tmp;",
           "firma3/Z.DBF: seria recusada, nome do diret\u00f3rio de c\u00f3pias ocupado por algo "
           "que n\u00e3o \u00e9 diret\u00f3rio: firma3/ok;",
           "firma4/Z.DBF: seria recusada, nome da c\u00f3pia ocupado por um diret\u00f3rio: "
           "firma4/ok/z.dbf;",
           "firma5/MEMO.DBF: seria recusada, arquivo de memo em mai\u00fasculas e em "
           "min\u00fasculas: "
           "firma5/MEMO.DBT, firma5/memo.dbt;",
           "firma6/Y.DBF: seria recusada, nome de trabalho ocupado por algo que n\u00e3o \u00e9 "
           "arquivo comum: firma6/~CAMPOFIX-Rebuild.TMP;",
           "firma7/T.DBF: seria recusada, tabela em mai\u00fasculas e em min\u00fasculas: "
           "firma7/T.DBF, firma7/t.dbf;",
           "firma7/t.dbf: seria recusada, tabela em mai\u00fasculas e em min\u00fasculas: "
           "firma7/t.dbf, firma7/T.DBF;",
       }) {
    EXPECT_NE(out_.str().find(as_shown(line)), std::string::npos) << line << "\n" << out_.str();
  }
  EXPECT_NE(out_.str().find(as_shown("(0 a reconstruir, 8 recusadas)")), std::string::npos);
}

TEST_F(CheckRunTest, ACompanyARepairWouldPassOverIsALineOfItsOwn) {
  disk_.add_file("firma1/CLIENTES.DBF", damaged());
  disk_.add_file("firma2/CLIENTES.DBF", damaged());
  ASSERT_TRUE(disk_.hold_lock("firma1"));
  EXPECT_EQ(run({"--check"}), kRepaired | kCouldNotLook);
  EXPECT_EQ(out_.str().substr(0, out_.str().find('\n') + 1),
            as_shown("firma1: seria ignorado, em uso por outra execu\u00e7\u00e3o\n"));
}

// Many companies looked at side by side: the report, text or JSON, is the one a check of one
// company after another makes, whatever the companies hold (repeated names, a refusal, an
// alert, damage, a company held by another run, a number with no directory).
class CheckThreadsTest : public CheckRunTest {
 protected:
  void SetUp() override {
    for (int n = 1; n <= 14; ++n) {
      const std::string company = "firma" + std::to_string(n);
      if (n == 6) continue;  // a number with no directory
      disk_.add_file(company + "/CLIENTES.DBF", n % 3 == 0 ? clean() : damaged());
      disk_.add_file(company + "/FORNEC.DBF", clean());
      if (n % 4 == 1) {
        disk_.add_file(company + "/PEDIDOS.DBF", damaged());
        disk_.add_file(company + "/ok/PEDIDOS.DBF", "older copy");
      }
      if (n % 5 == 2) disk_.add_file(company + "/2008VEND.DBF", damaged());
      if (n == 8) disk_.add_file(company + "/CURTA.DBF", damaged().substr(0, 40));
    }
    ASSERT_TRUE(disk_.hold_lock("firma9"));
  }

  // The status and stdout of a check with these words and --jobs `jobs`.
  std::pair<int, std::string> checked(std::vector<const char*> words, const char* jobs) {
    words.push_back("--jobs");
    words.push_back(jobs);
    out_.str("");
    const int status = run(words);
    // The document names its arguments: --jobs and its number apart, it is the same.
    std::string said = out_.str();
    const std::size_t named = said.find("\"--jobs\",");
    if (named != std::string::npos) {
      said.erase(named, said.find('\n', said.find('\n', named) + 1) - named);
    }
    return {status, said};
  }
};

TEST_F(CheckThreadsTest, ManyCompaniesAreSaidAsOneAfterAnotherWithAnyJobs) {
  const std::vector<std::vector<const char*>> runs = {
      {"--check"},
      {"--check", "--json"},
      {"--check", "--first", "3", "--last", "16"},
      {"--check", "firma2/CLIENTES.DBF", "firma5/*.DBF", "firma9/CLIENTES.DBF",
       "firma12/2008VEND.DBF", "firma2/../firma5/FORNEC.DBF", "firma7/../firma5/FORNEC.DBF"},
  };
  for (const std::vector<const char*>& words : runs) {
    const auto one = checked(words, "1");
    EXPECT_NE(one.second.find("firma12"), std::string::npos) << one.second;
    for (const char* jobs : {"2", "4"}) {
      EXPECT_EQ(checked(words, jobs), one) << words.back() << " --jobs " << jobs;
    }
  }
}

// What the check could not look at is never "nothing to repair": each case alone gives the
// status kCouldNotLook and no other bit, whatever lies unseen.
struct UnseenCase {
  std::string name;
  // Gets both layers: files and locks are set on the disk, refused calls on the faulty one around
  // it.
  std::function<void(platform::MemoryFileSystem&, platform::FaultyFileSystem&)> arrange;
  std::string line;  // a line of the report that says what was not looked at
};

class CouldNotLookTest : public CheckRunTest, public ::testing::WithParamInterface<UnseenCase> {};

TEST_P(CouldNotLookTest, IsItsOwnStatus) {
  GetParam().arrange(disk_, faulty_);
  EXPECT_EQ(run({"--check"}), kCouldNotLook);
  EXPECT_NE(out_.str().find(as_shown(GetParam().line + "\n")), std::string::npos) << out_.str();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CouldNotLookTest,
    ::testing::Values(
        UnseenCase{"OnlyDamagedTableLocked",
                   [](platform::MemoryFileSystem& disk, platform::FaultyFileSystem&) {
                     // Damaged on purpose: if the check did look at it, kRepaired would appear in
                     // the status.
                     disk.add_file("firma1/CLIENTES.DBF", damaged());
                     ASSERT_TRUE(disk.hold_lock("firma1/CLIENTES.DBF"));
                   },
                   "firma1/CLIENTES.DBF: seria ignorada, em uso por outro programa"},
        UnseenCase{"OnlyDamagedTableHeldOpen",
                   [](platform::MemoryFileSystem& disk, platform::FaultyFileSystem&) {
                     disk.add_file("firma1/CLIENTES.DBF", damaged());
                     // Held open without a lock, which must be reported with the same words as a
                     // locked table.
                     ASSERT_TRUE(disk.hold_open("firma1/CLIENTES.DBF"));
                   },
                   "firma1/CLIENTES.DBF: seria ignorada, em uso por outro programa"},
        UnseenCase{"CompanyHeldByARepairRun",
                   [](platform::MemoryFileSystem& disk, platform::FaultyFileSystem&) {
                     disk.add_file("firma1/CLIENTES.DBF", damaged());
                     ASSERT_TRUE(disk.hold_lock("firma1"));
                   },
                   "firma1: seria ignorado, em uso por outra execu\u00e7\u00e3o"},
        UnseenCase{"CompanyDirectoryUnreadable",
                   [](platform::MemoryFileSystem& disk, platform::FaultyFileSystem& faulty) {
                     disk.add_file("firma1/CLIENTES.DBF", damaged());
                     // The directory can be seen but not listed, so the alert concerns the company
                     // and not one of its tables.
                     faulty.refuse("firma1", platform::FaultyFileSystem::Refusal::listing);
                   },
                   "firma1: seria ignorado, alerta: Error DBF/1001  Open error: .\\firma1\\*.DBF"
                   " (DOS Error 13)"},
        UnseenCase{"WorkingDirectoryUnreadable",
                   [](platform::MemoryFileSystem& disk, platform::FaultyFileSystem& faulty) {
                     disk.add_file("firma1/CLIENTES.DBF", damaged());
                     // Without a listing no company is known, and the line that says there are
                     // none must not be mistaken for the answer.
                     faulty.refuse(".", platform::FaultyFileSystem::Refusal::listing);
                   },
                   "O diret\u00f3rio corrente n\u00e3o pode ser lido: nada foi examinado."}),
    [](const ::testing::TestParamInfo<UnseenCase>& c) { return c.param.name; });

// Named by path, tables get the very lines their company's check gives them: the same look,
// rules and refusals (a differing copy in ok, a taken working name, a table in use).
TEST_F(CheckRunTest, ANamedTableIsLookedAtAsItsCompanysCheckLooksAtIt) {
  for (const std::string directory : {"firma1", "outros/dados"}) {
    disk_.add_file(directory + "/CLIENTES.DBF", damaged());
    disk_.add_file(directory + "/CLIENTES.NTX", "index");
    disk_.add_file(directory + "/PEDIDOS.DBF", damaged());
    disk_.add_file(directory + "/ok/PEDIDOS.DBF", "older copy");
    disk_.add_file(directory + "/VENDAS.DBF", damaged());
    disk_.add_file(directory + "/FORNEC.DBF", clean());
    ASSERT_TRUE(disk_.hold_lock(directory + "/VENDAS.DBF"));
  }
  disk_.add_file("firma1/CONTAS.DBF", damaged());
  disk_.add_directory("firma1/ok/CONTAS.DBF");
  disk_.add_file("outros/dados/CONTAS.DBF", damaged());
  disk_.add_directory("outros/dados/ok/CONTAS.DBF");

  EXPECT_EQ(run({"--check", "--first", "1", "--last", "1"}), kRepaired | kCouldNotLook);
  std::string by_company = out_.str();
  out_.str("");
  EXPECT_EQ(run({"--check", "outros/dados/CLIENTES.DBF", "outros/dados/CONTAS.DBF",
                 "outros/dados/FORNEC.DBF", "outros/dados/PEDIDOS.DBF", "outros/dados/VENDAS.DBF"}),
            kRepaired | kCouldNotLook);
  for (std::size_t at = by_company.find("firma1"); at != std::string::npos;
       at = by_company.find("firma1", at)) {
    by_company.replace(at, 6, as_shown("outros/dados"));
  }
  EXPECT_EQ(out_.str(), by_company);
  EXPECT_NE(by_company.find("seria recusada, c\u00f3pia j\u00e1 existe"), std::string::npos);
  EXPECT_NE(by_company.find("em uso por outro programa"), std::string::npos);
  EXPECT_NE(by_company.find("nome da c\u00f3pia ocupado por um diret\u00f3rio"), std::string::npos);
}

struct WordsCase {
  std::vector<const char*> words;
  int status;
  // Only the beginning is compared, since help and version texts go on after it; empty means that
  // nothing may be printed at all.
  std::string out_start;
  std::string err;
};

class CommandLineTest : public CheckRunTest, public ::testing::WithParamInterface<WordsCase> {};

TEST_P(CommandLineTest, PrintsWhereItShouldAndEndsWithItsStatus) {
  const WordsCase& c = GetParam();
  EXPECT_EQ(run(c.words), c.status);
  EXPECT_EQ(out_.str().substr(0, c.out_start.size()), c.out_start);
  // An empty beginning matches any output, so this case needs a check of its own.
  if (c.out_start.empty()) {
    EXPECT_EQ(out_.str(), "");
  }
  EXPECT_EQ(err_.str(), c.err);
}

// The second line of each usage error, as it is written to the error stream.
const std::string kTry = "Experimente 'campofix --help' para mais informa\u00e7\u00f5es.\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineTest,
    ::testing::Values(
        WordsCase{{"--help"}, 0, "Uso: campofix\n", ""},
        WordsCase{{"--version"}, 0, "campofix ", ""},
        WordsCase{{"-V", "--bogus"}, 0, "campofix ", ""},
        WordsCase{{"--nada"}, 2, "", "campofix: op\u00e7\u00e3o desconhecida: '--nada'\n" + kTry},
        WordsCase{{"firma1"}, 2, "", "campofix: argumento inesperado: 'firma1'\n" + kTry},
        // With --check a word names a table: one that is not there is said, and unseen.
        WordsCase{{"--check", "firma1/X.DBF"}, 8, "firma1/X.DBF: n\u00e3o existe, recusada\n", ""}),
    [](const auto& c) { return test_support::case_name(c.index, c.param.words); });

// The limit is in characters, not bytes, because the text has accented letters in UTF-8.
TEST(HelpTextTest, FitsEightyColumns) {
  std::ostringstream out, err;
  platform::MemoryFileSystem disk;
  platform::VirtualClock clock;
  const char* words[] = {"campofix", "--help"};
  ASSERT_EQ(run_command(parse_options(2, words), disk, clock, out, err), 0);
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    std::size_t characters = 0;
    // Skips the continuation bytes of UTF-8, which have the form 10xxxxxx: an accented letter of
    // two bytes counts as one character.
    for (const unsigned char c : line) characters += (c & 0xC0) != 0x80;
    EXPECT_LE(characters, 80u) << line;
  }
}

}  // namespace
}  // namespace campofix::driver
