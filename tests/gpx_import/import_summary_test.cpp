// The summary's JSON form and how an import's failure becomes the answer.
#include "core/import_summary.h"
#include "import_fixture.h"
#include "core/user_error.h"

#include <gmock/gmock.h>

#include <stdexcept>

namespace sorvane::gpx::test {
namespace {

TEST(ImportSummaryJson, KeysInOrderAndTheHousekeepingBlockOnlyWhenPresent) {
    ImportSummary summary;
    summary.files_processed = 1, summary.imported = 2, summary.updated = 3, summary.waypoints_imported = 4;
    summary.waypoints_updated = 5, summary.logs_imported = 6, summary.logs_updated = 7, summary.skipped = 8;
    summary.total_in_db = 9;
    summary.warnings = {"w"};
    // The comparison is on the dumped text, so the order of the keys counts too. With housekeeping
    // unset its key must be absent altogether, not present as null.
    EXPECT_EQ(import_summary_to_json(summary).dump(),
              R"({"filesProcessed":1,"imported":2,"updated":3,"waypointsImported":4,"waypointsUpdated":5,)"
              R"("logsImported":6,"logsUpdated":7,"skipped":8,"totalInDb":9,"warnings":["w"]})");
    summary.housekeeping = Json{{"deleted", 1}};
    const Json json = import_summary_to_json(summary);
    EXPECT_EQ(json.back(), (Json{{"deleted", 1}}));
    EXPECT_EQ(std::prev(json.end()).key(), "housekeeping");
}

class AnswerImportTest : public ImportTest {};

// A UserError keeps its text, while another exception gets "Import-Task fehlgeschlagen: " in front
// of its message. Both leave answer_import as a UserError, the one type caught here.
TEST_F(AnswerImportTest, FailuresAreLoggedOnceUnderTheCategoryAndAnsweredAsText) {
    const struct {
        std::function<ImportSummary()> body;
        const char* answer;
    } cases[] = {
        {[]() -> ImportSummary { throw UserError("Fehler beim Zählen der Caches: x"); },
         "Fehler beim Zählen der Caches: x"},
        {[]() -> ImportSummary { throw std::runtime_error("worker gone"); }, "Import-Task fehlgeschlagen: worker gone"},
    };
    int logged = 0;
    for (const auto& c : cases) {
        try {
            answer_import("import.test", c.body);
            ADD_FAILURE() << "no error";
        } catch (const UserError& e) {
            EXPECT_STREQ(e.what(), c.answer);
        }
        // Compared with a running total, 1 after the first case and 2 after the second, so a
        // failure logged twice or not at all shows at its own case.
        EXPECT_EQ(error_log_entries("import.test"), ++logged);
    }
    // A body that returns normally is answered with its summary as JSON and adds nothing to the
    // log.
    EXPECT_EQ(answer_import("import.test", [] { return ImportSummary{}; })["filesProcessed"], 0);
    EXPECT_EQ(error_log_entries("import.test"), logged);
}

}  // namespace
}  // namespace sorvane::gpx::test
