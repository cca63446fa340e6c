#pragma once
// What the cache edit commands share: logging of every answered failure under
// the command's category, the transaction with its German texts, and the
// attribute insert.
#include "db/sqlite.h"
#include "core/error_log.h"
#include "util/json.h"
#include "core/user_error.h"

#include <memory>
#include <string_view>

namespace sorvane::caches {

struct UpdateCacheAttribute;

// Runs `body`; a UserError is written to the error log under `category`
// (message = its text, no details) and passed on unchanged.
template <class Body>
auto log_failures(std::string_view category, Body&& body) -> decltype(body()) {
    try {
        return body();
    } catch (const UserError& e) {
        write_error_log(category, e.what());
        throw;
    }
}

// BEGIN DEFERRED, or "Transaktion konnte nicht gestartet werden: {}".
std::unique_ptr<db::Transaction> begin_transaction(db::Connection& conn);
// COMMIT, or "Transaktion konnte nicht abgeschlossen werden: {}".
void commit_transaction(db::Transaction& tx);

// INSERT OR REPLACE of every entry in the order sent (a later entry with the
// same attribute id replaces the earlier one), names trimmed. Failures: the
// database text alone (prepare), "Attribut #{} konnte nicht gespeichert werden: {}".
void insert_cache_attributes(db::Connection& conn, std::string_view gc_code,
                             const std::vector<UpdateCacheAttribute>& attributes);

}  // namespace sorvane::caches
