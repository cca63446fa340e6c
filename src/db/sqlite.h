#pragma once
// A thin RAII layer over SQLite: connection, prepared statement, transaction.
// Errors throw SqliteError carrying SQLite's own message, which callers put
// behind their German step text ("Cache '{}' konnte nicht gelöscht werden: {}").
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace sorvane::db {

struct SqliteError : std::runtime_error {
    SqliteError(int code, const std::string& message) : std::runtime_error(message), code(code) {}
    int code;
};

class Statement;

class Connection {
public:
    // Opens read-write (creating a missing file), never as a URI, with extended
    // result codes and a 5000 ms busy timeout. `path` is made absolute first.
    static Connection open(const std::filesystem::path& path);
    // Opens read-write; fails when the file is missing.
    static Connection open_existing(const std::filesystem::path& path);
    // Opens read-only; fails when the file is missing.
    static Connection open_read_only(const std::filesystem::path& path);
    static Connection open_memory();

    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    void exec(std::string_view sql);  // one or more statements without results
    Statement prepare(std::string_view sql);
    int64_t changes() const;
    int64_t last_insert_rowid() const;
    // Sets the value last_insert_rowid() answers; 0 before an upsert tells an
    // insert (a new rowid) from an update (still 0).
    void set_last_insert_rowid(int64_t rowid);

    // Which open connection this is: never the same number twice in a process.
    std::uint64_t serial() const { return serial_; }
    // A number that changes whenever the file's content may have changed: a
    // commit by another connection (PRAGMA data_version) or a row written by
    // this one. Equal answers mean unchanged data for the same serial().
    std::pair<int64_t, int64_t> data_stamp();
    bool in_transaction() const;
    std::string error_message() const;
    const std::filesystem::path& path() const { return path_; }
    sqlite3* handle() const { return db_; }

    // Convenience: the first column of the first row, or nullopt.
    std::optional<int64_t> query_int(std::string_view sql);
    std::optional<std::string> query_text(std::string_view sql);

private:
    Connection(sqlite3* db, std::filesystem::path path);
    sqlite3* db_ = nullptr;
    std::filesystem::path path_;
    std::uint64_t serial_ = 0;
};

class Statement {
public:
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are 1-based, as in SQL (?1, ?2, ...).
    Statement& bind(int index, int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<int64_t>(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, bool value) { return bind(index, static_cast<int64_t>(value ? 1 : 0)); }
    Statement& bind_null(int index);
    Statement& bind(int index, const std::optional<std::string>& text);
    Statement& bind(int index, const std::optional<double>& value);
    Statement& bind(int index, const std::optional<int64_t>& value);
    Statement& bind_blob(int index, const void* data, size_t size);

    // Steps once: true when a row is available, false when done.
    bool step();
    // Runs to completion; returns sqlite3_changes.
    int64_t run();
    void reset();  // resets and clears bindings
    void rewind();  // resets and keeps the bindings: for a statement whose every parameter is bound again

    // From now on, texts are bound without a copy: each bound text must stay
    // unchanged until it is bound again or the statement is finalized.
    void borrow_bound_texts() { text_lifetime_ = nullptr; }

    int column_count() const;
    bool is_null(int col) const;
    int column_type(int col) const;
    int64_t get_int(int col) const;
    double get_double(int col) const;
    std::string get_text(int col) const;
    std::string_view get_text_view(int col) const;  // valid until the next step
    std::optional<std::string> get_opt_text(int col) const;
    std::optional<int64_t> get_opt_int(int col) const;
    std::optional<double> get_opt_double(int col) const;
    std::string column_name(int col) const;

    sqlite3_stmt* handle() const { return stmt_; }

private:
    friend class Connection;
    Statement(sqlite3_stmt* stmt, sqlite3* db) : stmt_(stmt), db_(db) {}
    void check_bind(int rc);
    sqlite3_stmt* stmt_ = nullptr;
    sqlite3* db_ = nullptr;
    void (*text_lifetime_)(void*) = SQLITE_TRANSIENT;
};

// BEGIN DEFERRED on construction (or the given begin text); ROLLBACK in the
// destructor unless commit() succeeded.
class Transaction {
public:
    explicit Transaction(Connection& conn, std::string_view begin_sql = "BEGIN DEFERRED");
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void commit();
    void rollback();

    // Whether the connection is still inside this transaction (SQLite ends one
    // on its own after some errors, and end_if_unwritten() ends it on purpose).
    bool active() const;
    // Ends the transaction when it has written nothing yet, so that a long wait
    // holds no read snapshot; answers whether it did. begin_again() then opens
    // it anew with the same begin text (or takes over the transaction the
    // connection is still inside).
    bool end_if_unwritten();
    void begin_again();

private:
    Connection& conn_;
    std::string begin_sql_;
    bool open_ = true;
};

// SAVEPOINT `name` on construction; in the destructor, unless release()
// succeeded, ROLLBACK TO and RELEASE it, so that nothing done since stays.
// `name` is an identifier of the program's own, never outside input.
class Savepoint {
public:
    Savepoint(Connection& conn, std::string_view name);
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    ~Savepoint();
    void release();

private:
    Connection& conn_;
    std::string name_;
    bool open_ = true;
};

}  // namespace sorvane::db
