// The registry of a macro run against the API reference the macros tab shows
// (frontend/src/macros/editor/reference/macroReference.json): every registered
// function is documented, and every call form the reference documents exists.
#include "macros/script_functions.h"
#include "util/json.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace sorvane::testing {
namespace {

// The interpreter's own functions the reference shows beside the API's.
const std::set<std::string> kLanguageFunctions = {"print"};

std::vector<std::string> reference_signatures() {
    const char* source = std::getenv("SORVANE_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/frontend/src/macros/editor/reference/macroReference.json");
    std::stringstream text;
    text << in.rdbuf();
    const Json reference = Json::parse(text.str());
    std::vector<std::string> signatures;
    for (const auto& section : reference.at("sections"))
        for (const auto& item : section.at("items")) {
            const Json& s = item.at("signature");
            signatures.push_back(s.is_string() ? s.get<std::string>() : s.at("en").get<std::string>());
        }
    return signatures;
}

// The argument counts one documented call allows: "f(a, b [, c])" allows 2 and
// 3, "f([a])" 0 and 1, "f([\"T\",] q)" 1 and 2. A bracket holding a quoted
// text and no edge comma is a list literal, one argument.
std::set<size_t> documented_counts(const std::string& args) {
    size_t required = 0, optional = 0;
    std::string piece;
    auto count_piece = [](const std::string& p, size_t& into) {
        if (p.find_first_not_of(" ,") != std::string::npos) ++into;
    };
    int braces = 0;
    for (size_t i = 0; i < args.size(); ++i) {
        const char ch = args[i];
        if (ch == '[' && braces == 0) {
            const size_t end = args.find(']', i);
            const std::string inner = args.substr(i + 1, end - i - 1);
            const bool literal = inner.find('"') != std::string::npos && inner.front() != ',' && inner.back() != ',';
            if (literal) {
                piece += "list";
            } else {
                std::stringstream parts(inner);
                for (std::string part; std::getline(parts, part, ',');) count_piece(part, optional);
            }
            i = end;
            continue;
        }
        if (ch == '{') ++braces;
        if (ch == '}') --braces;
        if (ch == ',' && braces == 0) {
            count_piece(piece, required);
            piece.clear();
        } else {
            piece += ch;
        }
    }
    count_piece(piece, required);
    std::set<size_t> counts{required};
    if (optional) counts.insert(required + optional);
    return counts;
}

struct Reference {
    std::set<std::string> names;                      // every API name it mentions
    std::map<std::string, std::set<size_t>> counts;   // argument counts of the calls it spells out
};

Reference read_reference() {
    Reference ref;
    const std::regex word(R"(\b[a-z][a-z0-9_]*\b)");
    const std::regex call(R"((^|[^.\w])([a-z][a-z0-9_]*)\(([^()]*)\))");
    for (const std::string& signature : reference_signatures()) {
        for (auto it = std::sregex_iterator(signature.begin(), signature.end(), word); it != std::sregex_iterator(); ++it)
            ref.names.insert(it->str());
        for (auto it = std::sregex_iterator(signature.begin(), signature.end(), call); it != std::sregex_iterator(); ++it) {
            const std::string name = (*it)[2];
            for (size_t n : documented_counts((*it)[3])) ref.counts[name].insert(n);
        }
    }
    return ref;
}

TEST(MacroFunctionTable, EveryRegisteredFunctionIsInTheReference) {
    const Reference ref = read_reference();
    ASSERT_FALSE(ref.counts.empty()) << "the reference was not read";
    for (const auto& row : macro_function_table()) EXPECT_TRUE(ref.names.count(row.name)) << row.name;
}

TEST(MacroFunctionTable, EveryDocumentedCallExists) {
    std::map<std::string, std::set<size_t>> registered;
    for (const auto& row : macro_function_table()) registered[row.name].insert(row.params.size());
    for (const auto& [name, counts] : read_reference().counts) {
        if (kLanguageFunctions.count(name)) continue;
        ASSERT_TRUE(registered.count(name)) << name << " is documented but not registered";
        for (size_t n : counts) EXPECT_TRUE(registered[name].count(n)) << name << " with " << n << " arguments";
    }
}

TEST(MacroFunctionTable, NoFormIsRegisteredTwice) {
    std::set<std::pair<std::string, std::vector<rhai::ParamType>>> forms;
    for (const auto& row : macro_function_table())
        EXPECT_TRUE(forms.insert({row.name, row.params}).second) << row.name;
}

}  // namespace
}  // namespace sorvane::testing
