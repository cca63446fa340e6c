#pragma once
// Probes on a connection that a command uses on another thread: the SQL texts
// it runs (as prepared, before any binding), and a forced failure of a running
// statement after some steps of the virtual machine.
#include "db/sqlite.h"

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::testing {

class StatementTrace {
public:
    // `on_statement` runs as each statement starts, before it reads anything.
    explicit StatementTrace(db::Connection& conn, std::function<void(std::string_view sql)> on_statement = {});
    ~StatementTrace();
    StatementTrace(const StatementTrace&) = delete;
    StatementTrace& operator=(const StatementTrace&) = delete;

    std::vector<std::string> statements() const;
    // The statements that contain `part`.
    std::vector<std::string> containing(std::string_view part) const;

private:
    static int callback(unsigned type, void* self, void* statement, void* sql);
    db::Connection& conn_;
    std::function<void(std::string_view)> on_statement_;
    mutable std::mutex mutex_;
    std::vector<std::string> statements_;
};

// Makes the statements of the connection fail with "interrupted" once the
// virtual machine has run `steps` instructions in all, until destroyed.
class InterruptAfter {
public:
    InterruptAfter(db::Connection& conn, int steps);
    ~InterruptAfter();
    InterruptAfter(const InterruptAfter&) = delete;
    InterruptAfter& operator=(const InterruptAfter&) = delete;

private:
    static int callback(void* self);
    db::Connection& conn_;
    int remaining_;
};

}  // namespace sorvane::testing
