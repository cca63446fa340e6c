/*
 * Writes small SQLite databases whose tables and columns the tests choose. The constructor opens
 * the file and creates the tables the shape asks for; cache() and memo() then hand their rows to
 * insert(), which turns a row into one INSERT on the same connection. Names and values are spliced
 * in as SQL text, so callers bring their own quotes.
 */
#include "gsak_file.h"

namespace sorvane::imports::test {
namespace {

std::string untyped_columns(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
    return list;
}

const std::vector<std::string> kCacheColumns{
    "Code",    "CacheId",  "Name",    "CacheType", "Container",    "Difficulty", "Terrain", "FavPoints", "Latitude",
    "Longitude", "PlacedBy", "OwnerName", "OwnerId", "PlacedDate", "Country", "State", "Archived", "TempDisabled",
    "Status",  "Found",    "ShortHtm", "LongHtm",  "Symbol",       "UserData",   "User2",   "User3",     "User4"};

}  // namespace

// CREATE TABLE has no IF NOT EXISTS here, so the path must not already hold these tables; tests
// that rebuild a file in a loop delete it first.
GsakFile::GsakFile(const std::filesystem::path& path, const GsakShape& shape)
    : path_(path), shape_(shape), conn_(db::Connection::open(path)) {
    std::vector<std::string> caches = kCacheColumns;
    caches.insert(caches.end(), shape.optional_columns.begin(), shape.optional_columns.end());
    conn_.exec("CREATE TABLE " + shape.caches_table + " (" + untyped_columns(caches) + ")");
    if (shape.cache_memo) {
        std::vector<std::string> memo{"Code", "ShortDescription", "LongDescription", "Url"};
        if (shape.memo_hints) memo.push_back("Hints");
        if (shape.memo_gc_note) memo.push_back("GcNote");
        conn_.exec("CREATE TABLE CacheMemo (" + untyped_columns(memo) + ")");
    }
    if (shape.attributes) conn_.exec("CREATE TABLE Attributes (aCode, aId, aInc)");
    if (shape.logs) conn_.exec("CREATE TABLE Logs (lParent, lLogId, lType, lBy, lDate, lTime, lLat, lLon, lEncoded, lownerid)");
    if (shape.log_memo) conn_.exec("CREATE TABLE LogMemo (lParent, lLogId, lText)");
    if (shape.waypoints) conn_.exec("CREATE TABLE Waypoints (cParent, cCode, cPrefix, cName, cType, cLat, cLon)");
    if (shape.way_memo) conn_.exec("CREATE TABLE WayMemo (cParent, cCode, cComment, cUrl)");
    if (shape.corrected) conn_.exec("CREATE TABLE Corrected (kCode, kBeforeLat, kBeforeLon)");
}

// Both lists grow in one pass, so a name and its literal keep the same position: Code 'GC1' and
// Found 0 become (Code, Found) VALUES ('GC1', 0). Columns left out become NULL, and an empty row
// would give invalid SQL.
void GsakFile::insert(const std::string& table, const Row& values) {
    std::string names, literals;
    for (const auto& [name, literal] : values) {
        names += (names.empty() ? "" : ", ") + name;
        literals += (literals.empty() ? "" : ", ") + literal;
    }
    conn_.exec("INSERT INTO " + table + " (" + names + ") VALUES (" + literals + ")");
}

void GsakFile::cache(const Row& values) {
    Row row{{"Code", "'GC1'"},      {"Name", "'Cache'"}, {"CacheType", "'T'"},  {"Container", "'Small'"},
            {"Difficulty", "1.5"},  {"Terrain", "2"},    {"FavPoints", "3"},    {"Latitude", "'50.1'"},
            {"Longitude", "'8.2'"}, {"Archived", "0"},   {"TempDisabled", "0"}, {"Status", "'A'"},
            {"Found", "0"},         {"ShortHtm", "0"},   {"LongHtm", "1"}};
    // Assignment replaces a default or adds a further column; map::insert would keep the default.
    for (const auto& [name, literal] : values) row[name] = literal;
    insert(shape_.caches_table, row);
}

void GsakFile::memo(const Row& values) { insert("CacheMemo", values); }

}  // namespace sorvane::imports::test
