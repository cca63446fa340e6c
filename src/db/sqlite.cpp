/*
 * Turns SQLite's C calls and result codes into owned handles and SqliteError exceptions. The
 * file-opening functions make the path absolute and pass it to one shared helper, which sets up
 * the library, opens the handle and applies the common settings. A connection then runs SQL
 * directly or hands out statements, which are bound, stepped and read column by column.
 * Transactions and savepoints issue plain SQL on a connection they only reference, so it must
 * outlive them and must not be moved from meanwhile. Their open flag decides whether the
 * destructor still undoes work.
 */
#include "db/sqlite.h"

#include <atomic>
#include <utility>

namespace sorvane::db {

namespace {

// Falls back to the path as given when the working directory can't be determined. Normalising is
// purely textual: "/a/x/../b.db" becomes "/a/b.db" without looking at links on disk.
std::filesystem::path absolute_normal(const std::filesystem::path& p) {
    std::error_code ec;
    auto abs = std::filesystem::absolute(p, ec);
    return (ec ? p : abs).lexically_normal();
}

// Never SQLITE_OPEN_URI: a file name is never read as a URI, whatever the build's default.
// Before the first connection: the process never reads SQLite's memory
// statistics, and keeping them costs a global mutex on every allocation.
void configure_library_once() {
    // The initialiser of a function-local static runs exactly once, even when several threads open
    // their first connections together; sqlite3_config itself is not thread-safe.
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);  // refused (harmless) once the library is initialised
        return true;
    }();
    (void)configured;
}

sqlite3* open_handle(const std::string& name, int flags) {
    configure_library_once();
    // c_str() would end at the first NUL, so "a.db", NUL, "x" would otherwise open "a.db", a
    // different file from the one named.
    if (name.find('\0') != std::string::npos) throw SqliteError(SQLITE_CANTOPEN, "invalid path");
    sqlite3* db = nullptr;
    // NOMUTEX drops SQLite's per-connection lock, so one connection and its statements must not be
    // used by two threads at the same time.
    int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually supplies a handle even when opening fails, and that handle owns the
        // message. The text is therefore copied before the close; with no handle, the generic text
        // for the code is used and closing null does nothing.
        std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        throw SqliteError(rc, msg);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);
    return db;
}

}  // namespace

Connection Connection::open(const std::filesystem::path& path) {
    auto abs = absolute_normal(path);
    return Connection(open_handle(abs.native(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), abs);
}

Connection Connection::open_existing(const std::filesystem::path& path) {
    auto abs = absolute_normal(path);
    return Connection(open_handle(abs.native(), SQLITE_OPEN_READWRITE), abs);
}

Connection Connection::open_read_only(const std::filesystem::path& path) {
    auto abs = absolute_normal(path);
    return Connection(open_handle(abs.native(), SQLITE_OPEN_READONLY), abs);
}

// Skips absolute_normal, which would turn ":memory:" into the path of an ordinary file in the
// working directory.
Connection Connection::open_memory() { return Connection(open_handle(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE), ":memory:"); }

Connection::Connection(sqlite3* db, std::filesystem::path path) : db_(db), path_(std::move(path)) {
    // Counts from 1 and is atomic because connections may be opened on several threads. Moving a
    // connection carries its number along, so the number follows the handle, not the object.
    static std::atomic<std::uint64_t> opened{0};
    serial_ = ++opened;
}

Connection::Connection(Connection&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), path_(std::move(other.path_)), serial_(other.serial_) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        // close_v2 tolerates statements that are still alive: the handle is then freed when the
        // last of them is finalized.
        if (db_) sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
        path_ = std::move(other.path_);
        serial_ = other.serial_;
    }
    return *this;
}

Connection::~Connection() {
    if (db_) sqlite3_close_v2(db_);
}

void Connection::exec(std::string_view sql) {
    // sqlite3_exec needs NUL-terminated text, which a string_view doesn't guarantee. prepare
    // passes a length instead and needs no copy.
    std::string text(sql);
    char* err = nullptr;
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db_);
        sqlite3_free(err);
        throw SqliteError(rc, msg);
    }
}

Statement Connection::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) throw SqliteError(rc, sqlite3_errmsg(db_));
    return Statement(stmt, db_);
}

int64_t Connection::changes() const { return sqlite3_changes64(db_); }
int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }
void Connection::set_last_insert_rowid(int64_t rowid) { sqlite3_set_last_insert_rowid(db_, rowid); }

std::pair<int64_t, int64_t> Connection::data_stamp() {
    // The two halves complement each other: data_version ignores this connection's own commits,
    // and total_changes ignores those of others. Inserting 3 rows here takes (7, 10) to (7, 13); a
    // commit elsewhere changes the first number.
    return {query_int("PRAGMA data_version").value_or(0), sqlite3_total_changes64(db_)};
}
bool Connection::in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }
std::string Connection::error_message() const { return sqlite3_errmsg(db_); }

std::optional<int64_t> Connection::query_int(std::string_view sql) {
    auto st = prepare(sql);
    // No row and a NULL in the first column both give nullopt. The statement is finalized on
    // return, so it leaves no read open behind it.
    if (!st.step() || st.is_null(0)) return std::nullopt;
    return st.get_int(0);
}

std::optional<std::string> Connection::query_text(std::string_view sql) {
    auto st = prepare(sql);
    if (!st.step() || st.is_null(0)) return std::nullopt;
    return st.get_text(0);
}

Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), db_(other.db_), text_lifetime_(other.text_lifetime_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (stmt_) sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        db_ = other.db_;
        text_lifetime_ = other.text_lifetime_;
    }
    return *this;
}

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

void Statement::check_bind(int rc) {
    if (rc != SQLITE_OK) throw SqliteError(rc, sqlite3_errmsg(db_));
}

Statement& Statement::bind(int index, int64_t value) {
    check_bind(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}
Statement& Statement::bind(int index, double value) {
    check_bind(sqlite3_bind_double(stmt_, index, value));
    return *this;
}
Statement& Statement::bind(int index, std::string_view text) {
    // With the default lifetime SQLite copies the text during the call; after borrow_bound_texts
    // it keeps only the pointer. Blobs are copied in either mode.
    check_bind(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), text_lifetime_, SQLITE_UTF8));
    return *this;
}
Statement& Statement::bind_null(int index) {
    check_bind(sqlite3_bind_null(stmt_, index));
    return *this;
}
Statement& Statement::bind(int index, const std::optional<std::string>& text) {
    return text ? bind(index, std::string_view(*text)) : bind_null(index);
}
Statement& Statement::bind(int index, const std::optional<double>& value) {
    return value ? bind(index, *value) : bind_null(index);
}
Statement& Statement::bind(int index, const std::optional<int64_t>& value) {
    return value ? bind(index, *value) : bind_null(index);
}
Statement& Statement::bind_blob(int index, const void* data, size_t size) {
    check_bind(sqlite3_bind_blob64(stmt_, index, data, size, SQLITE_TRANSIENT));
    return *this;
}

bool Statement::step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SqliteError(rc, sqlite3_errmsg(db_));
}

int64_t Statement::run() {
    // Rows are discarded. The count returned covers the latest INSERT, UPDATE or DELETE on the
    // connection, so it says nothing about a statement of another kind.
    while (step()) {
    }
    return sqlite3_changes64(db_);
}

void Statement::reset() {
    // The return code is ignored because it only repeats the error of the last step, which step()
    // has already thrown.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void Statement::rewind() { sqlite3_reset(stmt_); }

int Statement::column_count() const { return sqlite3_column_count(stmt_); }
bool Statement::is_null(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
int Statement::column_type(int col) const { return sqlite3_column_type(stmt_, col); }
int64_t Statement::get_int(int col) const { return sqlite3_column_int64(stmt_, col); }
double Statement::get_double(int col) const { return sqlite3_column_double(stmt_, col); }
std::string Statement::get_text(int col) const { return std::string(get_text_view(col)); }
std::string_view Statement::get_text_view(int col) const {
    // The text must be fetched before its length: the fetch may convert a number to text, and the
    // byte count then refers to the converted form. NULL yields an empty view; get_opt_text keeps
    // the two apart.
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    if (!p) return {};
    return std::string_view(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
}
std::optional<std::string> Statement::get_opt_text(int col) const {
    if (is_null(col)) return std::nullopt;
    return get_text(col);
}
std::optional<int64_t> Statement::get_opt_int(int col) const {
    if (is_null(col)) return std::nullopt;
    return get_int(col);
}
std::optional<double> Statement::get_opt_double(int col) const {
    if (is_null(col)) return std::nullopt;
    return get_double(col);
}
std::string Statement::column_name(int col) const {
    const char* n = sqlite3_column_name(stmt_, col);
    return n ? n : "";
}

Transaction::Transaction(Connection& conn, std::string_view begin_sql) : conn_(conn), begin_sql_(begin_sql) {
    conn_.exec(begin_sql_);
}

Transaction::~Transaction() {
    if (open_) {
        try {
            conn_.exec("ROLLBACK");
        } catch (...) {
            // The connection may already have rolled back on its own (e.g. after SQLITE_FULL).
        }
    }
}

void Transaction::commit() {
    conn_.exec("COMMIT");
    // Cleared only after COMMIT succeeds, so a commit that throws, for example on a busy file, is
    // still rolled back by the destructor.
    open_ = false;
}

void Transaction::rollback() {
    // Cleared first, so a ROLLBACK that throws is not tried a second time by the destructor.
    open_ = false;
    conn_.exec("ROLLBACK");
}

bool Transaction::active() const { return open_ && conn_.in_transaction(); }

bool Transaction::end_if_unwritten() {
    // BEGIN IMMEDIATE counts as a write state from the start, so such a transaction is never ended
    // here; a deferred one qualifies until its first write.
    if (!active() || sqlite3_txn_state(conn_.handle(), "main") >= SQLITE_TXN_WRITE) return false;
    open_ = false;
    try {
        conn_.exec("ROLLBACK");
    } catch (const SqliteError&) {
        // Nothing was written, so a refused rollback loses nothing; begin_again() sees the open transaction.
    }
    return true;
}

void Transaction::begin_again() {
    if (!conn_.in_transaction()) conn_.exec(begin_sql_);
    // Reached only if the begin succeeded; after a throw the flag stays false and the destructor
    // leaves the connection alone.
    open_ = true;
}

Savepoint::Savepoint(Connection& conn, std::string_view name) : conn_(conn), name_(name) {
    conn_.exec("SAVEPOINT " + name_);
}

Savepoint::~Savepoint() {
    if (!open_) return;
    try {
        // ROLLBACK TO undoes the work but leaves the savepoint on the stack; RELEASE then removes
        // it.
        conn_.exec("ROLLBACK TO " + name_ + "; RELEASE " + name_);
    } catch (...) {
        // The enclosing transaction may already be gone; its own rollback then undoes the same work.
    }
}

void Savepoint::release() {
    conn_.exec("RELEASE " + name_);
    open_ = false;
}

}  // namespace sorvane::db
