#pragma once
// The macro folder: one UTF-8 ".rhai" file per macro in "<data folder>/macros", and the commands that list,
// save, delete, export and import them.
#include "util/json.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sorvane {

struct MacroEntry {
    std::string name;
    std::string path;
    std::string code;
    uint64_t updated_at = 0;
    Json to_json() const;
};

inline const char* const kExampleMacroFile = "Beispiel_Makro.rhai";

// The name rule: the stored name, or nullopt with `error` set to the German refusal.
std::optional<std::string> validate_macro_name(const std::string& name, std::string* error = nullptr);

std::filesystem::path macro_folder(const std::filesystem::path& data_dir);

std::vector<MacroEntry> list_macros(const std::filesystem::path& data_dir);
MacroEntry save_macro_file(const std::filesystem::path& data_dir, const std::string& name, const std::string& code);
void delete_macro(const std::filesystem::path& data_dir, const std::string& name);
std::string export_macro_file(const std::string& path, const std::string& code);
std::vector<MacroEntry> import_macro_files(const std::filesystem::path& data_dir, const std::vector<std::string>& paths);

// The two example macros that ship with the program.
const std::string& example_macro_code();
const std::string& gui_example_macro_code();

}  // namespace sorvane
