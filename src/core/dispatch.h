#pragma once
// The road of one invoke message: find the command, read its arguments, run
// its handler where its kind says, and answer exactly once.
#include "core/command.h"
#include "util/json.h"

#include <memory>
#include <string>

namespace sorvane {

// The channel on which exactly one answer goes back to the calling page.
// Implementations must accept a call from any thread.
class Responder {
public:
    virtual ~Responder() = default;
    virtual void resolve(const Json& value) = 0;
    // An answer already written as JSON text (large answers such as the cache list).
    virtual void resolve_json_text(std::string json_text) { resolve(Json::parse(json_text)); }
    virtual void reject(const std::string& error_text) = 0;
};

struct Invoke {
    std::string name;
    Json args = Json::object();
    std::string window_label;
    std::shared_ptr<Responder> responder;
};

class Dispatcher {
public:
    Dispatcher(App& app, CommandTable table) : app_(app), table_(std::move(table)) {}

    // True when the command exists and has answered or its task has started.
    // False: no such command; the caller answers "Command {name} not found".
    bool dispatch(Invoke invoke);

    const CommandTable& table() const { return table_; }

private:
    App& app_;
    CommandTable table_;
};

// Runs one call's handler and answers it: the boundary where UserError becomes
// the answer's text and any other failure is logged and answered.
void run_command(App& app, const CommandSpec& spec, Invoke& invoke);

}  // namespace sorvane
