// sql_query: one read-only query of the script's own on the run connection, its rows as maps. Besides the
// text checks, the database itself keeps the query read-only for the whole call: an authorizer allows only
// reading, a progress handler bounds its steps and stops it on the run's cancel, and single values and the
// number of rows are limited.
#include "util/ascii_text.h"
#include "macros/cache_api.h"
#include "macros/script_functions.h"
#include "util/unicode_text.h"

#include <fmt/format.h>

#include <memory>

namespace sorvane {

namespace {

using namespace cache_api;
using rhai::ParamType;
using Args = std::span<Value>;

constexpr const char* kReadOnlyText = "sql_query() erlaubt aus Sicherheitsgründen nur lesende SELECT/WITH-Abfragen.";
constexpr int kProgressInterval = 1000;
constexpr int64_t kMaxSteps = 100'000'000;
constexpr size_t kMaxRows = 100'000;
constexpr int kMaxValueBytes = 16 * 1024 * 1024;

// What the guards saw during one call.
struct QueryGuard {
    const RunCancel* cancel = nullptr;
    int64_t steps = 0;
    bool denied = false;
    bool write_denied = false;
    bool step_limit_hit = false;
    bool cancelled = false;
};

bool is_write_action(int action) {
    switch (action) {
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
        case SQLITE_ALTER_TABLE:
        case SQLITE_REINDEX:
        case SQLITE_ANALYZE:
        case SQLITE_CREATE_VTABLE:
        case SQLITE_DROP_VTABLE:
            return true;
        default:
            return action >= SQLITE_CREATE_INDEX && action <= SQLITE_DROP_VIEW;
    }
}

int decide(QueryGuard* guard, int action, const char* arg1, const char* arg2) {
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        case SQLITE_READ:
            // The pragma tables tell about the connection (file paths, settings), not the collection.
            return arg1 && ascii_lower(arg1).starts_with("pragma_") ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_UPDATE:
            // Preparing a query over a virtual table touches the schema table's columns this way; a real
            // write to it is refused by SQLite itself and by the read-only test of the statement.
            if (arg1 && (std::string_view(arg1) == "sqlite_master" || std::string_view(arg1) == "sqlite_schema"))
                return SQLITE_OK;
            guard->write_denied = true;
            return SQLITE_DENY;
        case SQLITE_PRAGMA:
            // The full-text index asks whether the file changed; no other pragma is read.
            return arg1 && ascii_lower(arg1) == "data_version" ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_FUNCTION: {
            const std::string name = ascii_lower(arg2 ? arg2 : "");
            return name == "load_extension" || name == "fts3_tokenizer" ? SQLITE_DENY : SQLITE_OK;
        }
        default:
            if (is_write_action(action)) guard->write_denied = true;
            return SQLITE_DENY;
    }
}

int authorize(void* data, int action, const char* arg1, const char* arg2, const char*, const char*) {
    auto* guard = static_cast<QueryGuard*>(data);
    const int answer = decide(guard, action, arg1, arg2);
    if (answer != SQLITE_OK) guard->denied = true;
    return answer;
}

int progress(void* data) {
    auto* guard = static_cast<QueryGuard*>(data);
    guard->steps += kProgressInterval;
    if (guard->cancel && guard->cancel->cancelled()) return guard->cancelled = true, 1;
    if (guard->steps > kMaxSteps) return guard->step_limit_hit = true, 1;
    return 0;
}

// Installs the guards on the connection for the call and takes them off again.
class GuardedCall {
public:
    GuardedCall(sqlite3* db, QueryGuard& guard) : db_(db) {
        sqlite3_set_authorizer(db_, authorize, &guard);
        sqlite3_progress_handler(db_, kProgressInterval, progress, &guard);
        old_length_ = sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, kMaxValueBytes);
    }
    ~GuardedCall() {
        sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, old_length_);
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        sqlite3_set_authorizer(db_, nullptr, nullptr);
    }
    GuardedCall(const GuardedCall&) = delete;
    GuardedCall& operator=(const GuardedCall&) = delete;

private:
    sqlite3* db_;
    int old_length_ = 0;
};

[[noreturn]] void sql_error(std::string_view text) { raise(fmt::format("SQL-Fehler: {}", text)); }

// The error of a failed call into the database, after the guards had their say.
[[noreturn]] void query_failed(sqlite3* db, const QueryGuard& guard, int rc, rhai::NativeCall& call,
                               std::string_view sql) {
    if (guard.cancelled) throw rhai::Error(rhai::ErrorKind::Terminated, "Script terminated", call.position());
    if (guard.step_limit_hit) sql_error("Die Abfrage überschreitet das Schrittlimit.");
    if (rc == SQLITE_AUTH || guard.denied) {
        if (guard.write_denied) raise(kReadOnlyText);
        sql_error("not authorized");
    }
    const int offset = sqlite3_error_offset(db);
    if ((rc & 0xff) == SQLITE_ERROR && offset >= 0) sql_error(fmt::format("{} in {} at offset {}", sqlite3_errmsg(db), sql, offset));
    sql_error(sqlite3_errmsg(db));
}

Value column_value(sqlite3_stmt* st, int col, size_t& bytes) {
    switch (sqlite3_column_type(st, col)) {
        case SQLITE_NULL: return Value();
        case SQLITE_INTEGER: return Value::from_int(sqlite3_column_int64(st, col));
        case SQLITE_FLOAT: return Value::from_float(sqlite3_column_double(st, col));
        case SQLITE_BLOB: return Value::from_string(fmt::format("<blob {} bytes>", sqlite3_column_bytes(st, col)));
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
            std::string value = valid_utf8(std::string_view(text ? text : "", sqlite3_column_bytes(st, col)));
            bytes += value.size();
            return Value::from_string(std::move(value));
        }
    }
}

Value sql_query(MacroRunContext& run, rhai::NativeCall& call, Args a) {
    const std::string sql(trim_white_space(arg_text(a, 0)));
    const std::string upper = ascii_upper(sql);
    if (!upper.starts_with("SELECT ") && !upper.starts_with("WITH ")) raise(kReadOnlyText);
    if (sql.find(';') != std::string::npos) raise("sql_query() erlaubt nur eine einzelne Abfrage ohne Semikolon.");

    sqlite3* db = run.state.connection->handle();
    QueryGuard guard;
    guard.cancel = &run.cancel;
    GuardedCall guarded(db, guard);

    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &raw, nullptr);
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> st(raw, sqlite3_finalize);
    if (rc != SQLITE_OK) query_failed(db, guard, rc, call, sql);
    if (!st) return Value::from_array({});  // nothing but white space and comments after the keyword: cannot happen
    if (!sqlite3_stmt_readonly(st.get())) raise(kReadOnlyText);

    const int columns = sqlite3_column_count(st.get());
    std::vector<std::string> names;
    for (int i = 0; i < columns; ++i) {
        const char* name = sqlite3_column_name(st.get(), i);
        names.push_back(valid_utf8(name ? name : ""));
    }
    if (const int needed = sqlite3_bind_parameter_count(st.get()); needed > 0)
        sql_error(fmt::format("Wrong number of parameters passed to query. Got 0, needed {}", needed));

    const auto& limits = call.engine().limits();
    rhai::Array rows;
    size_t bytes = 0, entries = 0;
    for (;;) {
        const int step = sqlite3_step(st.get());
        if (step == SQLITE_DONE) break;
        if (step != SQLITE_ROW) query_failed(db, guard, step, call, sql);
        if (rows.size() == kMaxRows) sql_error(fmt::format("Die Abfrage liefert mehr als {} Zeilen.", kMaxRows));
        rhai::Map row;
        for (int i = 0; i < columns; ++i) row.insert_or_assign(names[i], column_value(st.get(), i, bytes));
        entries += row.size();
        rows.push_back(Value::from_map(std::move(row)));
        // The rows count against the run's size caps while they are read, not only once they are all in.
        if ((limits.max_string_size && bytes > limits.max_string_size) || (limits.max_map_size && entries > limits.max_map_size))
            throw rhai::Error(rhai::ErrorKind::DataTooLarge,
                              bytes > limits.max_string_size ? "Length of string too large" : "Size of object map too large",
                              call.position());
    }
    return Value::from_array(std::move(rows));
}

}  // namespace

std::vector<ScriptFunctionRow> sql_query_function_rows() { return {{"sql_query", {ParamType::String}, sql_query}}; }

}  // namespace sorvane
