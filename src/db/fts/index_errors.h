#pragma once
// Error texts of the database-writing steps that the description index, the
// imports (GPX, GSAK, pocket queries, field notes, GC codes), cache creation
// and editing, the macro run and the transfer between collections share. Each
// answers the German step text followed by the database error's own text;
// throw it as UserError where the step fails:
//   catch (const db::SqliteError& e) { throw UserError(fts::transaction_begin_error(e)); }
#include <exception>
#include <string>
#include <string_view>

namespace sorvane::fts {

// Preparing or binding the batch query of a drain.
std::string index_read_error(const std::exception& error);
// A batch row that cannot be read.
std::string index_row_error(const std::exception& error);
// Beginning a transaction.
std::string transaction_begin_error(const std::exception& error);
// Writing an index row, or committing a batch of a drain.
std::string index_write_error(const std::exception& error);
// Committing the transaction of a cache edit or an import.
std::string transaction_commit_error(const std::exception& error);
// Writing one imported cache row (named by its GC code).
std::string item_save_error(std::string_view gc_code, const std::exception& error);
// Counting the queue of pending descriptions.
std::string index_status_error(const std::exception& error);

}  // namespace sorvane::fts
