#pragma once
// Named commands of the interface: their kinds, their argument readers and the
// table the dispatch looks them up in.
#include "util/json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

class App;

// S runs on the main thread inside the dispatch; A runs as a task on the worker
// pool; B runs its database or file work on the blocking pool.
enum class CommandKind { Sync, Async, Blocking };

enum class ArgType { String, Bool, OptString, OptBool, OptI64, F64, U64, ListString, OptListString, Record, ListRecord };

// Reads one record argument. Returns the record in a normal form (an object
// with every declared field) or throws ArgCause with the reader's description.
using RecordReader = std::function<Json(const Json&)>;

struct ArgCause : std::runtime_error {
    explicit ArgCause(const std::string& cause) : std::runtime_error(cause) {}
};

struct ArgSpec {
    std::string key;
    ArgType type;
    RecordReader record;  // for Record and ListRecord; empty means "any object"
};

// What a handler sees of one call. `args` holds every declared key: absent or
// null optionals as null, records in the normal form of their reader.
struct CommandCall {
    std::string_view command;
    Json args;
    std::string window_label;
    App& app;

    const std::string& str(const char* key) const { return args.at(key).get_ref<const std::string&>(); }
    std::optional<std::string> opt_str(const char* key) const;
    bool boolean(const char* key) const { return args.at(key).get<bool>(); }
    std::optional<bool> opt_bool(const char* key) const;
    std::optional<int64_t> opt_i64(const char* key) const;
    double f64(const char* key) const { return args.at(key).get<double>(); }
    uint64_t u64(const char* key) const { return args.at(key).get<uint64_t>(); }
    std::vector<std::string> strings(const char* key) const { return args.at(key).get<std::vector<std::string>>(); }
    std::optional<std::vector<std::string>> opt_strings(const char* key) const;
    const Json& record(const char* key) const { return args.at(key); }

    // A handler that writes its answer as JSON text itself sets this; the
    // returned value is then ignored.
    std::optional<std::string> answer_json_text;
};

// A handler answers with a JSON value, or throws UserError with the text that
// the page receives. Any other exception is answered with its text and logged.
using CommandHandler = std::function<Json(CommandCall&)>;

struct CommandSpec {
    std::string name;
    CommandKind kind;
    std::vector<ArgSpec> args;
    CommandHandler handler;
};

// The table the dispatch looks commands up in. It knows no command of its own:
// each subsystem adds its rows from its *_commands.cpp (see add_*_commands),
// and the program's setup lists the subsystems.
class CommandTable {
public:
    // Adds one command: its name, where it runs, its arguments in the order they
    // are read, and its handler. Throws std::logic_error for a name given twice
    // or one the lookup cannot find (outside 9 to 33 bytes).
    void add(std::string name, CommandKind kind, std::vector<ArgSpec> args, CommandHandler handler);

    // Exact, case-sensitive lookup grouped by the name's length in bytes.
    const CommandSpec* find(std::string_view name) const;
    const std::vector<CommandSpec>& all() const { return commands_; }

private:
    std::vector<CommandSpec> commands_;
};

// The handler of a command whose subsystem is not built yet: answers
// "Diese Funktion ist noch nicht verfügbar." once its arguments were read.
Json not_yet_available(CommandCall& call);

// Reads `raw` (the arguments object of the page) against the declared
// arguments in order; the first failing one throws UserError with the
// "invalid args `{key}` for command `{command}`: {cause}" text.
Json read_command_args(const CommandSpec& spec, const Json& raw);

}  // namespace sorvane
