// Prints the back end's command table as the interface's typed command list
// reads it: one JSON array sorted by name, two-space indented. With `--check
// FILE` it compares the printed table with FILE instead and fails on a change.
#include "core/command.h"
#include "core/dispatch.h"
#include "program/setup.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

using namespace sorvane;

namespace {

const char* kind_name(CommandKind kind) {
    switch (kind) {
        case CommandKind::Sync: return "sync";
        case CommandKind::Async: return "async";
        case CommandKind::Blocking: return "blocking";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers
    // that check enum switches can warn when a new kind is missing.
    return "?";
}

struct TypeName {
    const char* type;
    bool required;
};

// Splits an argument type into the interface's type name and whether the key must be present.
// OptString becomes "string" with required false, String the same name with true. U64 and OptI64
// both become "integer", so the sign and width are not visible in the printed list.
TypeName type_name(ArgType type) {
    switch (type) {
        case ArgType::String: return {"string", true};
        case ArgType::Bool: return {"boolean", true};
        case ArgType::OptString: return {"string", false};
        case ArgType::OptBool: return {"boolean", false};
        case ArgType::OptI64: return {"integer", false};
        case ArgType::F64: return {"number", true};
        case ArgType::U64: return {"integer", true};
        case ArgType::ListString: return {"string[]", true};
        case ArgType::OptListString: return {"string[]", false};
        case ArgType::Record: return {"object", true};
        case ArgType::ListRecord: return {"object[]", true};
    }
    return {"?", true};
}

std::string table_text() {
    // The table must live until the text is built, because the sorted list holds pointers into its
    // rows.
    const CommandTable table = build_command_table();
    std::vector<const CommandSpec*> commands;
    for (const auto& c : table.all()) commands.push_back(&c);
    // Sorting by name makes the output independent of the order in which commands are registered.
    // Names are unique because add refuses duplicates, so the order is unambiguous.
    std::sort(commands.begin(), commands.end(), [](auto* x, auto* y) { return x->name < y->name; });
    Json out = Json::array();
    for (const auto* c : commands) {
        Json args = Json::array();
        for (const auto& arg : c->args) {
            const TypeName t = type_name(arg.type);
            args.push_back(Json{{"name", arg.key}, {"type", t.type}, {"required", t.required}});
        }
        out.push_back(Json{{"name", c->name}, {"kind", kind_name(c->kind)}, {"args", std::move(args)}});
    }
    // The final newline is part of the compared text; a stored file without it fails the check.
    return out.dump(2) + "\n";
}

}  // namespace

int main(int argc, char** argv) {
    const std::string printed = table_text();
    // Exit codes: 0 for a match or a plain print, 1 for a difference, 2 for wrong usage.
    if (argc == 3 && std::string(argv[1]) == "--check") {
        std::ifstream in(argv[2], std::ios::binary);
        std::stringstream stored;
        stored << in.rdbuf();
        // A file that cannot be opened leaves the stream in a failed state and so counts as a
        // mismatch. The comparison is byte for byte, so a change of white space alone fails as
        // well.
        if (in && stored.str() == printed) return 0;
        std::cerr << argv[2] << " does not match the back end's command table.\n"
                  << "If the change of a command is meant, regenerate the file and review the interface's calls:\n"
                  << "  build/tests/core/print_command_table > frontend/src/host/commandTable.json\n";
        return 1;
    }
    // Also catches --check without a file name, which has two arguments and misses the branch
    // above.
    if (argc != 1) {
        std::cerr << "usage: print_command_table [--check FILE]\n";
        return 2;
    }
    std::cout << printed;
    return 0;
}
