// Saved filter presets: the user's named filters in config.json, the same for
// every collection. Each command answers the whole list.
#include "core/app.h"
#include "core/core_commands.h"
#include "core/record_reader.h"
#include "util/unicode_text.h"
#include "core/user_error.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace sorvane {

namespace {

// Only A to Z are folded, so "Nord" equals "NORD" but "Ä" and "ä" differ. Names of different
// length are never equal.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y)); });
}

// Objects inside the filter come out with their members in byte order of their keys.
Json with_sorted_members(const Json& filter) { return Json::parse(nlohmann::json::parse(filter.dump()).dump()); }

// Milliseconds since 1970 after a fixed prefix, for example flt_1500; a clock before 1970 gives
// flt_0.
std::string new_preset_id() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    return fmt::format("flt_{}", std::max<int64_t>(ms, 0));
}

// By name ignoring case (the full lower-case mapping, byte order); stable.
void sort_by_name(std::vector<SavedFilter>& presets) {
    std::vector<std::pair<std::string, SavedFilter>> keyed;
    keyed.reserve(presets.size());
    // Each key is computed once instead of in every comparison. It is built from the name before
    // the pair's constructor moves the preset away.
    for (auto& p : presets) keyed.emplace_back(lower_case_full(p.name), std::move(p));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    presets.clear();
    for (auto& [key, p] : keyed) presets.push_back(std::move(p));
}

// The preset that an incoming one replaces: the one with its id, else the one
// with its name. Matching the id first keeps a renamed preset from taking over
// (and overwriting) another preset that happens to carry the new name.
std::vector<SavedFilter>::iterator find_match(std::vector<SavedFilter>& presets, const std::string& id,
                                              std::string_view name) {
    auto by_id = std::find_if(presets.begin(), presets.end(), [&](const SavedFilter& p) { return p.id == id; });
    if (by_id != presets.end()) return by_id;
    return std::find_if(presets.begin(), presets.end(),
                        [&](const SavedFilter& p) { return equal_ignoring_ascii_case(p.name, name); });
}

// With presets a "Nord" and b "West", saving id a as "Nordost" renames a, and saving id a as
// "west" is refused because b has that name. Saving the unknown id c as "NORD" overwrites a's name
// and filter, and a keeps its id.
void save_preset(std::vector<SavedFilter>& presets, const std::string& id, const std::string& name, Json filter) {
    auto match = find_match(presets, id, name);
    if (match != presets.end()) {
        // The match itself is left out, so a preset can be saved again under its own name or with
        // other capitals. The check comes before the first assignment, so a refusal leaves the
        // list unchanged.
        const bool taken = std::any_of(presets.begin(), presets.end(), [&](const SavedFilter& p) {
            return &p != &*match && equal_ignoring_ascii_case(p.name, name);
        });
        if (taken) throw UserError(fmt::format("Ein anderer Filter heißt bereits '{}'.", name));
        match->name = name;
        match->filter = std::move(filter);
    } else {
        // Trimming only decides whether the id is blank; any other id is stored exactly as
        // received.
        const bool blank_id = trim_white_space(id).empty();
        presets.push_back(SavedFilter{blank_id ? new_preset_id() : id, name, std::move(filter)});
    }
    // Sorting moves the elements, so match must not be used after this point.
    if (presets.size() >= 2) sort_by_name(presets);
}

Json presets_json(const std::vector<SavedFilter>& presets) {
    Json out = Json::array();
    for (const auto& p : presets)
        out.push_back(Json{{"id", p.id}, {"name", p.name}, {"filter", with_sorted_members(p.filter)}});
    return out;
}

// Built on the first call and shared by later ones.
std::shared_ptr<const RecordSpec> saved_filter_spec() {
    static const auto spec = std::make_shared<const RecordSpec>(RecordSpec{
        "SavedFilter", {{"id", FieldType::String}, {"name", FieldType::String}, {"filter", FieldType::Any}}});
    return spec;
}

}  // namespace

// Each handler keeps the state locked until its answer is built, so the list sent back is the one
// it has just read or changed.
void add_filter_preset_commands(CommandTable& t) {
    t.add("get_saved_filters", CommandKind::Sync, {}, [](CommandCall& c) -> Json {
        auto g = c.app.state().lock();
        // Answered in stored order; sorting happens only when a preset is saved.
        return presets_json(g->config.saved_filters);
    });
    t.add("save_filter_preset", CommandKind::Sync,
          {{"preset", ArgType::Record, record_reader(saved_filter_spec())}},
          [](CommandCall& c) -> Json {
        const Json& preset = c.record("preset");
        // Trimmed before comparing and storing, so " Nord " finds the preset "Nord" instead of
        // adding a second one.
        const std::string name(trim_white_space(preset.at("name").get_ref<const std::string&>()));
        if (name.empty()) throw UserError("Bitte einen Filternamen eingeben.");
        auto g = c.app.state().lock();
        // A name conflict throws here, which skips write_config.
        save_preset(g->config.saved_filters, preset.at("id").get<std::string>(), name, preset.at("filter"));
        g->write_config();
        return presets_json(g->config.saved_filters);
    });
    t.add("delete_filter_preset", CommandKind::Sync, {{"id", ArgType::String}}, [](CommandCall& c) -> Json {
        const std::string& id = c.str("id");
        auto g = c.app.state().lock();
        // An unknown id removes nothing; the configuration is still written and the unchanged list
        // answered.
        std::erase_if(g->config.saved_filters, [&](const SavedFilter& p) { return p.id == id; });
        g->write_config();
        return presets_json(g->config.saved_filters);
    });
}

}  // namespace sorvane
