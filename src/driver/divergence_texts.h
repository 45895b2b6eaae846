// The texts of divergencias.csv and of the line on stdout that points to it after a run:
// code page 850 bytes (both reach the disk or the terminal as UTF-8).
#pragma once

#include <string_view>

namespace campofix::driver::divergence_texts {

inline constexpr std::string_view kDivergenceHeader =
    "empresa,arquivo,registro,campo,mantido,descartado,posicao,motivo\r\n";

// The column "motivo": why the value was not kept as it was.
inline constexpr std::string_view kReasonConflict = "conflito";
inline constexpr std::string_view kReasonCut = "cortado";
inline constexpr std::string_view kReasonRounded = "arredondado";
inline constexpr std::string_view kReasonWidth = "largura";
inline constexpr std::string_view kReasonType = "tipo";
inline constexpr std::string_view kReasonIncomplete = "incompleto";
inline constexpr std::string_view kReasonAbsentMemo = "inexistente";

// "campofix: 3 valores não mantidos em 2 tabelas; ver divergencias.csv"
inline constexpr std::string_view kSummaryStart = "campofix: ";
inline constexpr std::string_view kValueNotKept = "valor n\xC6o mantido";
inline constexpr std::string_view kValuesNotKept = "valores n\xC6o mantidos";
inline constexpr std::string_view kSummaryIn = " em ";
inline constexpr std::string_view kTable = "tabela";
inline constexpr std::string_view kTables = "tabelas";
inline constexpr std::string_view kSummarySee = "; ver ";
// "...; divergencias.csv está incompleto: faltam 4 valores" when the file lacks some.
inline constexpr std::string_view kSummaryIncomplete = " est\xA0 incompleto: ";
inline constexpr std::string_view kLacksOne = "falta 1 valor";
inline constexpr std::string_view kLacksMany = "faltam ";
inline constexpr std::string_view kValues = " valores";

// The run log's line after the last company when the file lacks values:
// "Arquivo divergencias.csv incompleto, faltam          4 valores"
inline constexpr std::string_view kLogLead = "Arquivo ";
inline constexpr std::string_view kLogIncomplete = " incompleto, faltam ";

}  // namespace campofix::driver::divergence_texts
