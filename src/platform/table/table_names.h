// The naming rules of tables: aliases, the ".dbf" default extension, the memo file's
// name and the search path's directories. Pure text; no file system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace campofix::platform {

enum class AliasCheck { ok, illegal };

// A letter or "_" first, then letters, digits and "_"; the single letters A to K (slot
// names) and M are refused. Letters are ASCII letters.
AliasCheck check_alias(std::string_view alias);

std::string upper_case(std::string_view text);  // a-z only

// The last component of a program path ("\" separated).
std::string_view last_component(std::string_view path);
bool has_directory(std::string_view path);

// `name` with ".dbf" added when its last component has no extension.
std::string with_table_extension(std::string_view name);
// The file name without its extension: "clientes.dbf" gives "clientes".
std::string_view base_name(std::string_view file_name);
// "CLIENTES.DBF" gives "CLIENTES.DBT", "clientes.dbf" gives "clientes.dbt".
std::string memo_name(std::string_view table_file_name);

// The directories of a search path, separated by ";" or ","; empty entries dropped.
std::vector<std::string> search_directories(std::string_view search_path);

}  // namespace campofix::platform
