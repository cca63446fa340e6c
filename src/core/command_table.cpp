// The command table: the rows the subsystems add and the lookup by name.
#include "core/command.h"
#include "core/user_error.h"

#include <algorithm>
#include <stdexcept>

namespace sorvane {

std::optional<std::string> CommandCall::opt_str(const char* key) const {
    const auto& v = args.at(key);
    if (v.is_null()) return std::nullopt;
    return v.get<std::string>();
}
std::optional<std::vector<std::string>> CommandCall::opt_strings(const char* key) const {
    const auto& v = args.at(key);
    if (v.is_null()) return std::nullopt;
    return v.get<std::vector<std::string>>();
}
std::optional<bool> CommandCall::opt_bool(const char* key) const {
    const auto& v = args.at(key);
    if (v.is_null()) return std::nullopt;
    return v.get<bool>();
}
std::optional<int64_t> CommandCall::opt_i64(const char* key) const {
    const auto& v = args.at(key);
    if (v.is_null()) return std::nullopt;
    return v.get<int64_t>();
}

namespace {
// The bounds of find(): a name outside them could never be looked up.
constexpr size_t kShortestName = 9, kLongestName = 33;
}  // namespace

void CommandTable::add(std::string name, CommandKind kind, std::vector<ArgSpec> args, CommandHandler handler) {
    if (name.size() < kShortestName || name.size() > kLongestName)
        throw std::logic_error("command name outside the lookup's bounds: " + name);
    if (find(name)) throw std::logic_error("command added twice: " + name);
    commands_.push_back(CommandSpec{std::move(name), kind, std::move(args), std::move(handler)});
}

Json not_yet_available(CommandCall&) { throw UserError(kNotYetAvailable); }

const CommandSpec* CommandTable::find(std::string_view name) const {
    // The names of the application are 9 to 33 bytes long; anything else is
    // refused before any comparison.
    if (name.size() < kShortestName || name.size() > kLongestName) return nullptr;
    for (const auto& c : commands_)
        if (c.name.size() == name.size() && c.name == name) return &c;
    return nullptr;
}

}  // namespace sorvane
