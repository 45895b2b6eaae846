/*
 * Gives a table with repeated field names and the log text expected for it as literals, so a
 * change to one needs the other changed too.
 */
#include "testing/worked_example.h"

namespace campofix::test_support {

DbfBuilder worked_example_fields() {
  DbfBuilder b;
  // The length 10 keeps the zero byte and what follows it in the sixth name.
  b.field("CODIGO", 'N', 6)
      .field("NOME", 'C', 40)
      .field("CIDADE", 'C', 20)
      .field("nome", 'C', 30)
      .field("VALOR", 'N', 12, 2)
      .field(std::string(" CIDADE\0xy", 10), 'C', 25)
      .field("NOME", 'C', 40);
  return b;
}

std::vector<std::string> worked_example_scan_lines() {
  // Seven fields less three repeats give 4, two names repeat, and the five duplicate lines follow
  // field order, one per occurrence.
  return {"Verificando estrutura dos arquivos",
          "",
          "Existem     3 arquivos",
          "",
          "",
          " Foi criado um diretorio .\\firma7\\ok",
          " para os arquivos com erro de estrutura serem copiados",
          " ",
          " Arquivo convertido",
          " ",
          "Arquivo:CLIENTES.DBF",
          "",
          "Campos da Strutura -> Antiga=         7 Nova=         4 Duplicados=         2",
          "Campo Duplicado NOME",
          "Campo Duplicado CIDADE",
          "Campo Duplicado NOME",
          "Campo Duplicado CIDADE",
          "Campo Duplicado NOME",
          "",
          "",
          "Arquivos convertidos          1",
          ""};
}

}  // namespace campofix::test_support
