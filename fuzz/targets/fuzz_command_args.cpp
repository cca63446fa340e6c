// The command argument reader: the first byte picks a command of the full
// table (with every subsystem's record readers), the rest is the arguments'
// JSON text. Anything may be refused, but only with the reader's UserError.
#include "core/command.h"
#include "core/dispatch.h"
#include "program/setup.h"
#include "util/json.h"
#include "core/user_error.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const sorvane::CommandTable table = sorvane::build_command_table();
    // In the order of their names, as the seeds number them (frontend/src/host/commandTable.json).
    static const std::vector<const sorvane::CommandSpec*> commands = [] {
        std::vector<const sorvane::CommandSpec*> sorted;
        for (const auto& c : table.all()) sorted.push_back(&c);
        std::sort(sorted.begin(), sorted.end(), [](auto* x, auto* y) { return x->name < y->name; });
        return sorted;
    }();
    if (size < 1) return 0;
    const sorvane::CommandSpec& spec = *commands[data[0] % commands.size()];
    sorvane::Json raw;
    try {
        raw = sorvane::parse_json_strict(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    } catch (const sorvane::JsonSyntaxError&) {
        return 0;
    }
    try {
        const sorvane::Json args = sorvane::read_command_args(spec, raw);
        (void)sorvane::to_json_text(args);
    } catch (const sorvane::UserError&) {
    }
    return 0;
}
