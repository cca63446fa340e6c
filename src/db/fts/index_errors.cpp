/*
 * Builds the error messages for database steps by putting a fixed German step text before the
 * exception's own text. Nothing is thrown here; callers wrap the returned string in a UserError.
 */
#include "db/fts/index_errors.h"

#include <fmt/format.h>

namespace sorvane::fts {
namespace {

// Adds no separator, so each prefix must end in its own colon and blank: "database is locked"
// becomes "Suchindex-Zeilenfehler: database is locked".
std::string prefixed(std::string_view prefix, const std::exception& error) {
    return fmt::format("{}{}", prefix, error.what());
}

}  // namespace

std::string index_read_error(const std::exception& error) {
    return prefixed("Suchindex konnte nicht gelesen werden: ", error);
}

std::string index_row_error(const std::exception& error) { return prefixed("Suchindex-Zeilenfehler: ", error); }

std::string transaction_begin_error(const std::exception& error) {
    return prefixed("Transaktion konnte nicht gestartet werden: ", error);
}

std::string index_write_error(const std::exception& error) {
    return prefixed("Suchindex konnte nicht gespeichert werden: ", error);
}

std::string transaction_commit_error(const std::exception& error) {
    return prefixed("Transaktion konnte nicht abgeschlossen werden: ", error);
}

std::string item_save_error(std::string_view gc_code, const std::exception& error) {
    // The code is passed as an argument, so braces in it are printed literally.
    return fmt::format("Fehler beim Speichern von '{}': {}", gc_code, error.what());
}

std::string index_status_error(const std::exception& error) {
    return prefixed("Suchindex-Status konnte nicht ermittelt werden: ", error);
}

}  // namespace sorvane::fts
