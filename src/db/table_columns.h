#pragma once
// The interface's cache-table layout, kept per collection as one opaque text
// in `metadata` under `table_columns`. The back end never parses it.
#include <optional>
#include <string>

namespace sorvane {
struct AppStateInner;
}

namespace sorvane::db {

// The stored text, or nullopt without an open collection or a stored layout.
// Throws UserError when the row cannot be read.
std::optional<std::string> load_table_columns(AppStateInner& state);

// Replaces the stored text. Throws UserError (no collection, failed write).
void store_table_columns(AppStateInner& state, const std::string& config_json);

}  // namespace sorvane::db
