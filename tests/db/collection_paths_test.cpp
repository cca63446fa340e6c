/*
 * Checks the pure rules for collection names and paths with tables of input and expected output,
 * without an app or files. Names typed by a user go through normalisation, paths are turned into
 * display names, and two comparisons of differing strictness decide whether paths are the same.
 * The last test covers text that is not valid UTF-8.
 */
#include "db/collection_paths.h"

#include "core/user_error.h"

#include <gtest/gtest.h>

#include <string>

namespace sorvane::db {
namespace {

constexpr const char* kEmptyName = "Bitte einen gültigen Datenbanknamen eingeben.";
constexpr const char* kBadChars = "Der Datenbankname enthält ungültige Zeichen (\\ / : * ? \" < > |).";

// Turns a UserError into text with a prefix, so one table can list accepted and refused names side
// by side.
std::string normalized_or_error(const std::string& name) {
    try {
        return normalize_database_name(name);
    } catch (const UserError& e) {
        return std::string("ERROR: ") + e.what();
    }
}

TEST(DatabaseNameRule, Table) {
    const std::string empty = std::string("ERROR: ") + kEmptyName;
    const std::string bad = std::string("ERROR: ") + kBadChars;
    // ".db" comes off before ".sqlite" and ".sqlite3": "x.sqlite3.db" loses both endings, while
    // "x.db.sqlite" keeps the ".db" that appears last. Endings match by case, so "Test.DB" stays
    // whole.
    const std::pair<std::string, std::string> cases[] = {
        {" Touren.sqlite ", "Touren"},
        {"x.sqlite3.db", "x"},
        {"x.db.sqlite", "x.db"},
        {"Test.DB", "Test.DB"},
        {"a.db.db", "a"},
        {"\u00a0Wald\u3000", "Wald"},  // Unicode white space
        {" x .db", "x"},               // trimmed again after the ending
        {"", empty},
        {"   ", empty},
        {".db", empty},
        {".sqlite3", empty},
        {".", bad},
        {"..", bad},
        {"a/b", bad},
        {"a|b", bad},
        {"a\\b", bad},
        {"a:b", bad},
        {"a\"b", bad},
        {"tab\there", bad},
        {"c1\u0085x", bad},
        {"Über Stock & Stein", "Über Stock & Stein"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(normalized_or_error(input), expected) << "[" << input << "]";
}

TEST(DatabaseDisplayName, Table) {
    // One extension is removed, so "x.db.db" gives "x.db". A leading dot starts a name and not an
    // extension, and a path without a usable file name is returned unchanged.
    const std::pair<std::string, std::string> cases[] = {
        {"/d/Tour.sqlite", "Tour"}, {"/d/x.db.db", "x.db"}, {"/d/.hidden", ".hidden"},
        {"/d/noext", "noext"},      {"/d/..", "/d/.."},     {"/", "/"},
        {"/d/x.", "x"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(database_display_name(input), expected) << input;
}

TEST(CollectionPathComparison, CaseSensitiveAfterNormalising) {
    EXPECT_TRUE(same_collection_path("/d/a/../A.db", "/d/A.db"));
    EXPECT_TRUE(same_collection_path("/d/./A.db", "/d//A.db"));
    EXPECT_FALSE(same_collection_path("/d/A.db", "/d/a.db"));
}

TEST(PathsEqual, ComponentRules) {
    EXPECT_TRUE(paths_equal("/a//b/./c.db", "/a/b/c.db"));
    // A backslash counts as a separator here, unlike in Linux paths themselves.
    EXPECT_TRUE(paths_equal("a\\b", "a/b"));
    EXPECT_FALSE(paths_equal("/a/B", "/a/b"));
    EXPECT_FALSE(paths_equal("/a/b", "a/b"));
    EXPECT_FALSE(paths_equal("/a/../b", "/b"));  // ".." is not resolved
}

TEST(PathText, InvalidUtf8BecomesReplacementCharacter) {
    EXPECT_EQ(path_text(std::string("/d/a\xff.db")), "/d/a\xEF\xBF\xBD.db");
    // Decoded loosely, these two bytes would give "/".
    EXPECT_FALSE(is_valid_utf8("\xC0\xAF"));  // overlong
    EXPECT_TRUE(is_valid_utf8("Grüße"));
}

}  // namespace
}  // namespace sorvane::db
