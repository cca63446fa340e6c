// The editor's help panel inserts example snippets into the user's macro. Every
// snippet, in both languages, must be a script the interpreter accepts; the
// reference is read as the interface ships it.
#include "rhai/rhai.h"
#include "testkit/testkit.h"
#include "util/json.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace sorvane {
namespace {

Json load_reference() {
    std::ifstream in(testing::source_path("frontend/src/macros/editor/reference/macroReference.json"));
    std::stringstream text;
    text << in.rdbuf();
    return parse_json_strict(text.str());
}

// A text of the reference is one string for both languages or an object with "de" and "en".
std::vector<std::pair<std::string, std::string>> variants(const Json& text) {
    if (text.is_string()) return {{"de", text.get<std::string>()}, {"en", text.get<std::string>()}};
    return {{"de", text.at("de").get<std::string>()}, {"en", text.at("en").get<std::string>()}};
}

TEST(MacroReferenceSnippets, EverySnippetOfBothLanguagesCompiles) {
    const Json reference = load_reference();
    ASSERT_TRUE(reference.contains("sections"));
    rhai::Engine engine;
    int compiled = 0;
    for (const Json& section : reference.at("sections")) {
        for (const Json& item : section.at("items")) {
            if (!item.contains("snippet")) continue;
            for (const auto& [lang, snippet] : variants(item.at("snippet"))) {
                const auto error = engine.check_syntax(snippet);
                EXPECT_FALSE(error.has_value())
                    << section.at("id").get<std::string>() << " / " << variants(item.at("signature"))[0].second << " ("
                    << lang << "): " << (error ? error->message : "") << "\n" << snippet;
                EXPECT_TRUE(!snippet.empty() && snippet.back() == '\n') << snippet;
                ++compiled;
            }
        }
    }
    // Guards against a moved file or a reference read as empty.
    EXPECT_GT(compiled, 150);
}

TEST(MacroReferenceSnippets, ASyntaxErrorIsCaught) {
    // The check above means something only if a broken snippet fails it.
    rhai::Engine engine;
    EXPECT_TRUE(engine.check_syntax("for c in filtered_caches() {\n print(c.name);\n").has_value());
    EXPECT_TRUE(engine.check_syntax("let x = #{ a: 1 ;\n").has_value());
}

}  // namespace
}  // namespace sorvane
