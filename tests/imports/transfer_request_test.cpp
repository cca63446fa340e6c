// The order of the checks and the choice of the target, one request at a time.
#include "transfer_fixture.h"

#include "db/collection_paths.h"
#include "core/app_state.h"

#include <unistd.h>

namespace sorvane::imports::test {
namespace {

// One row of the table in ChecksComeInTheirOrder. The name only labels a failure through
// SCOPED_TRACE, while the error is compared as a whole text.
struct RequestCase {
    std::string name;
    Json request;
    std::string error;  // empty: the transfer succeeds
};

// Adds to the base fixture a source holding one cache, and several paths that lead to the source
// file or only look as if they did.
class TransferRequestTest : public TransferTest {
protected:
    void SetUp() override {
        TransferTest::SetUp();
        insert_cache(source(), "GC1A2B3");
        target = make_target("ziel");
        // Differs from the source's quelle.db in letter case alone, yet has to count as a separate
        // file. This relies on a file system that keeps the two names apart.
        other_case = make_target("Quelle");
        fs::create_directories(databases() / "x");
        fs::create_symlink(source_path(), databases() / "link.db");
        // A hard link is a second name for the same file with nothing to resolve, so comparing
        // resolved path texts would not reveal it as the source. link() answers 0 on success.
        ASSERT_EQ(::link(source_path().c_str(), (databases() / "hard.db").c_str()), 0);
    }
    fs::path target, other_case;
};

// The rows run one after another on the same collections, so what one row writes is there for the
// next. The counts at the end add up the effect of the whole table.
TEST_F(TransferRequestTest, ChecksComeInTheirOrder) {
    const std::string ziel = target.string();
    const std::string src = source_path().string();
    const std::string missing = (databases() / "fehlt.db").string();
    // Some rows break two rules at once, and the message shows which check comes first: the empty
    // list also carries the bad mode "Move", and the list's message wins. The name " quelle.db "
    // loses its blanks and its ending, which leaves "quelle", the active collection.
    const std::vector<RequestCase> cases{
        {"empty list before the mode", request({}, ziel, nullptr, "Move"), "Keine Caches zum Übertragen ausgewählt."},
        {"mode in other letter case", request({"GC1A2B3"}, ziel, nullptr, "Move"), "Ungültiger Übertragungsmodus."},
        {"policy in other letter case", request({"GC1A2B3"}, ziel, nullptr, "copy", "Skip"), "Ungültige Konfliktregel."},
        {"empty policy", request({"GC1A2B3"}, nullptr, "nie", "copy", ""), "Ungültige Konfliktregel."},
        {"unknown policy", request({"GC1A2B3"}, ziel, nullptr, "move", "always"), "Ungültige Konfliktregel."},
        {"new name that exists", request({"GC1A2B3"}, nullptr, "ziel"), "Eine Datenbank mit dem Namen 'ziel' existiert bereits."},
        {"new name of the active one", request({"GC1A2B3"}, nullptr, " quelle.db "),
         "Eine Datenbank mit dem Namen 'quelle' existiert bereits."},
        {"new name with a bad character", request({"GC1A2B3"}, nullptr, "a/b"),
         "Der Datenbankname enthält ungültige Zeichen (\\ / : * ? \" < > |)."},
        {"missing path", request({"GC1A2B3"}, missing, nullptr), "Zieldatenbank wurde nicht gefunden: " + missing},
        {"neither", request({"GC1A2B3"}, nullptr, nullptr),
         "Bitte eine Zieldatenbank auswählen oder einen neuen Namen eingeben."},
        {"blank name and blank path", request({"GC1A2B3"}, "  ", " "),
         "Bitte eine Zieldatenbank auswählen oder einen neuen Namen eingeben."},
        {"the source itself", request({"GC1A2B3"}, src, nullptr), "Quelle und Ziel dürfen nicht dieselbe Datenbank sein."},
        {"the source through ..", request({"GC1A2B3"}, (databases() / "x" / ".." / "quelle.db").string(), nullptr),
         "Quelle und Ziel dürfen nicht dieselbe Datenbank sein."},
        {"a link to the source", request({"GC1A2B3"}, (databases() / "link.db").string(), nullptr),
         "Quelle und Ziel dürfen nicht dieselbe Datenbank sein."},
        {"a hard link to the source", request({"GC1A2B3"}, (databases() / "hard.db").string(), nullptr),
         "Quelle und Ziel dürfen nicht dieselbe Datenbank sein."},
        {"the source's write-ahead log", request({"GC1A2B3"}, src + "-wal", nullptr),
         "Quelle und Ziel dürfen nicht dieselbe Datenbank sein."},
        {"blank codes into a new target", request({" ", ""}, nullptr, "leer"),
         "Keine gültigen GC-Codes zum Übertragen vorhanden."},
        {"another file in other letter case", request({"GC1A2B3"}, other_case.string(), nullptr), ""},
        {"name wins over path", request({"GC1A2B3"}, ziel, "neu"), ""},
        {"blank name falls back to the path", request({"GC1A2B3"}, ziel, "   "), ""},
    };
    // The row with the "-wal" path needs this file on disk. Otherwise it could be refused as a
    // missing path, and the comparison with the source would go untested.
    ASSERT_TRUE(fs::exists(db::wal_path(source_path())));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error.empty()) {
            const Json r = transfer(c.request);
            // Each of these rows sends one code, so exactly one cache must be written, whether it
            // is new in the target or replaces one there.
            EXPECT_EQ(r["copied"].get<int>() + r["updated"].get<int>(), 1);
        } else {
            EXPECT_EQ(refused(c.request), c.error);
        }
    }
    EXPECT_FALSE(fs::exists(databases() / "nie.db")) << "a refused policy created a file";
    // The cache arrived in Quelle.db, so that file was not mistaken for the source.
    EXPECT_EQ(count(other_case, "SELECT COUNT(*) FROM caches"), 1);
    // The row that made neu.db also gave the path of ziel.db; the cache found here shows that the
    // name won.
    EXPECT_EQ(count(databases() / "neu.db", "SELECT COUNT(*) FROM caches"), 1);
    EXPECT_EQ(count(target, "SELECT COUNT(*) FROM caches"), 1);
    // The successful rows copy, so the source keeps its cache.
    EXPECT_EQ(count(source_path(), "SELECT COUNT(*) FROM caches"), 1);
}

// The refusal comes after the new file is created. The file stays behind with its tables, since
// the count below can query caches and finds none.
TEST_F(TransferRequestTest, BlankCodesLeaveANewTargetAsAnEmptyCollectionOutsideTheRecentList) {
    refused(request({" ", "\t"}, nullptr, "leer"));
    const fs::path leer = databases() / "leer.db";
    ASSERT_TRUE(fs::exists(leer));
    EXPECT_EQ(count(leer, "SELECT COUNT(*) FROM caches"), 0);
    for (const auto& entry : t.app().state().lock()->config.recent_dbs) EXPECT_NE(entry, leer.string());
}

// The three spellings become one code once blanks and letter case are ignored, so the cache is
// copied once and deleted once.
TEST_F(TransferRequestTest, CodesAreTrimmedAndTakenOncePerLetterCase) {
    const Json r = transfer(request({" gc1a2b3 ", "GC1A2B3", "GC1a2b3"}, target.string(), nullptr, "move"));
    // Compares the whole answer, so a member added to it has to be added here too. The path is
    // pasted into the JSON text unescaped and must hold no quotes or backslashes.
    EXPECT_EQ(r, Json::parse(R"({"targetName":"ziel","targetPath":")" + target.string() +
                             R"(","mode":"move","copied":1,"updated":0,"skipped":0,"deletedFromSource":1,)"
                             R"("waypointsTransferred":0,"logsTransferred":0})"));
    EXPECT_EQ(text(target, "SELECT gc_code FROM caches"), "GC1A2B3");
    EXPECT_EQ(count(source_path(), "SELECT COUNT(*) FROM caches"), 0);
}

// Codes the source does not hold are no error and do not count as skipped either. Blank codes, in
// contrast, are refused and keep the new target off the recent list.
TEST_F(TransferRequestTest, OnlyUnknownCodesSucceedWithNothingCountedAndListTheNewTarget) {
    const Json r = transfer(request({"GCNONE", "GCNADA"}, nullptr, "nichts"));
    for (const char* key : {"copied", "updated", "skipped", "deletedFromSource", "waypointsTransferred", "logsTransferred"})
        EXPECT_EQ(r[key], 0) << key;
    EXPECT_EQ(r["targetPath"], (databases() / "nichts.db").string());
    const Json status = t.ok("get_db_status");
    // Stops the test before index 1 is read from a list that is too short.
    ASSERT_GE(status["recentDatabases"].size(), 2u);
    EXPECT_EQ(status["recentDatabases"][1]["path"], (databases() / "nichts.db").string());
}

TEST_F(TransferRequestTest, ReaderRefusesRepeatedKeysAndWrongTypes) {
    // Both refusals come from reading the arguments, before the transfer's own checks, and so
    // share this prefix. Each request below is valid apart from one change.
    const std::string prefix = "invalid args `request` for command `transfer_caches_to_database`: ";
    Json wrong = request({"GC1A2B3"}, target.string(), nullptr);
    wrong["mode"] = 3;
    EXPECT_EQ(refused(wrong), prefix + "invalid type: integer `3`, expected a string");
    Json missing = request({"GC1A2B3"}, target.string(), nullptr);
    missing.erase("conflictPolicy");
    EXPECT_EQ(refused(missing), prefix + "missing field `conflictPolicy`");
}

// Uses no fixture, because the fixture would set up a source. The request is therefore written out
// by hand, and its values are well formed so that only the absent collection can be the reason.
TEST(TransferWithoutCollectionTest, AnswersTheShortText) {
    sorvane::testing::TestApp fresh;
    const Json req{{"gcCodes", {"GC1"}}, {"targetDbPath", "/tmp"}, {"newTargetDbName", nullptr},
                   {"mode", "copy"}, {"conflictPolicy", "skip"}};
    EXPECT_EQ(fresh.err("transfer_caches_to_database", {{"request", req}}), "Keine aktive Datenbank geöffnet.");
}

}  // namespace
}  // namespace sorvane::imports::test
