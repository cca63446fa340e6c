#pragma once
// What the cache functions of a macro run share: the code lookup, the cached statements of the run
// connection, the readers of script map values, the German script errors, change recording and the
// savepoint that makes each writing call all-or-nothing.
#include "db/sqlite.h"
#include "macros/macro_run_state.h"
#include "rhai/rhai.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace sorvane::cache_api {

using rhai::Value;

// A statement of the run connection's cache, reset (bindings cleared) when the use ends. Preparing it
// throws the database error (db::SqliteError).
class CachedStatement {
public:
    CachedStatement(MacroRunState& state, std::string_view sql) : use_(state.statements, sql) {}
    db::Statement* operator->() { return &*use_; }
    db::Statement& operator*() { return *use_; }

private:
    db::StatementCache::Use use_;
};

// "DB-Fehler: {}" with the database's (or the column reader's) text.
[[noreturn]] void throw_db_error(const std::exception& error);
// Runs `f`; a database failure inside it becomes "DB-Fehler: {}".
template <class F>
auto db_step(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const db::SqliteError& e) {
        throw_db_error(e);
    }
}
[[noreturn]] inline void raise(std::string text) { throw rhai::ScriptError(std::move(text)); }

// The code as stored in `caches`: trimmed, exactly, then ASCII upper-cased, then without regard to case.
// A blank code finds nothing without a statement. A failing lookup raises "DB-Fehler: {}".
std::optional<std::string> resolve_gc_code(MacroRunState& state, std::string_view code);

// Readers of values found under a key of a script map (the caller applies its default for an absent key).
std::optional<std::string> map_text_field(const Value& value, std::string_view key);
bool map_bool_field(const Value& value, std::string_view key);
std::optional<double> map_number_field(const Value& value, std::string_view key);
std::optional<int64_t> map_integer_field(const Value& value, std::string_view key);
// The value under `key`, or null when the map has no such key.
const Value* map_find(const rhai::Map& map, std::string_view key);

// `available` and `archived` of a status word (trimmed, ASCII case ignored): active, available, disabled,
// archived; none for any other word.
std::optional<std::pair<bool, bool>> status_flags(std::string_view word);

// Ten times the value rounded half away from zero, divided by ten.
double round_to_tenth(double x);

void record_changed(MacroRunState& state, const std::string& code);
void record_deleted(MacroRunState& state, const std::string& code);

// Runs one writing call inside a savepoint: any error rolls back what the call did, so a caught error
// leaves nothing of it behind.
class CallSavepoint {
public:
    explicit CallSavepoint(MacroRunState& state);
    void release();

private:
    std::optional<db::Savepoint> savepoint_;  // none when the run writes without per-call savepoints
};

template <class F>
auto writing_call(MacroRunState& state, F&& f) -> decltype(f()) {
    CallSavepoint savepoint(state);
    if constexpr (std::is_void_v<decltype(f())>) {
        f();
        savepoint.release();
    } else {
        auto result = f();
        savepoint.release();
        return result;
    }
}

inline const Value& arg(std::span<Value> args, size_t i) { return args[i].deref(); }
inline std::string_view arg_text(std::span<Value> args, size_t i) { return args[i].deref().as_string(); }

}  // namespace sorvane::cache_api
