/*
 * Attaches SQLite's trace and progress callbacks to a connection for as long as a probe object
 * lives. The constructor registers `this` as the context, the static callback casts it back, and
 * the destructor removes the hook, so the connection must outlive the probe. SQLite keeps one
 * callback of each kind for a connection, so a second probe of the same kind replaces the first.
 */
#include "connection_probes.h"

namespace sorvane::testing {

StatementTrace::StatementTrace(db::Connection& conn, std::function<void(std::string_view)> on_statement)
    : conn_(conn), on_statement_(std::move(on_statement)) {
    sqlite3_trace_v2(conn_.handle(), SQLITE_TRACE_STMT, &StatementTrace::callback, this);
}

StatementTrace::~StatementTrace() { sqlite3_trace_v2(conn_.handle(), 0, nullptr, nullptr); }

int StatementTrace::callback(unsigned, void* self, void* statement, void*) {
    auto* trace = static_cast<StatementTrace*>(self);
    const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    const std::string text = sql ? sql : "";
    {
        std::lock_guard lock(trace->mutex_);
        trace->statements_.push_back(text);
    }
    // Called after the lock is released, so the hook may itself ask this trace for its statements
    // without a deadlock.
    if (trace->on_statement_) trace->on_statement_(text);
    return 0;
}

std::vector<std::string> StatementTrace::statements() const {
    std::lock_guard lock(mutex_);
    return statements_;
}

std::vector<std::string> StatementTrace::containing(std::string_view part) const {
    std::vector<std::string> out;
    for (auto& sql : statements())
        if (sql.find(part) != std::string::npos) out.push_back(sql);
    return out;
}

InterruptAfter::InterruptAfter(db::Connection& conn, int steps) : conn_(conn), remaining_(steps) {
    sqlite3_progress_handler(conn_.handle(), 1, &InterruptAfter::callback, this);
}

InterruptAfter::~InterruptAfter() { sqlite3_progress_handler(conn_.handle(), 0, nullptr, nullptr); }

int InterruptAfter::callback(void* self) {
    auto* probe = static_cast<InterruptAfter*>(self);
    // The handler runs for each instruction, and a nonzero result interrupts the statement. The
    // count stays at or below zero afterwards, so later statements fail too.
    return --probe->remaining_ <= 0 ? 1 : 0;
}

}  // namespace sorvane::testing
