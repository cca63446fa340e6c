// The found dates of the Adventure Lab log list and the pages' JSON as read by
// the import, with the page shapes that lack fields or carry wrong types.
#include "browser/labs/lab_dates.h"
#include "browser/labs/labs_page.h"

#include <gtest/gtest.h>

namespace sorvane::testing {
namespace {

using browser::labs::parse_lab_date;

// A slashed date whose first or second number is above 12 can be read in one way only, so
// 5/13/2023 gives 13 May even for de-DE. For 05/06/2023 the language decides: en-US and an empty
// language take the month first (6 May), de-DE and en-GB the day first (5 June).
TEST(LabDates, ReadsEveryFormOfTheLogList) {
    struct Case {
        const char* text;
        const char* lang;
        const char* day;  // "" for none
    };
    const Case cases[] = {
        {"Found: 12.05.2023", "en-US", "2023-05-12"},
        {"Gefunden: 12.05.2023", "de-DE", "2023-05-12"},
        {"FOUND: 2023-05-12", "", "2023-05-12"},
        {"5/13/2023", "de-DE", "2023-05-13"},
        {"5/13/2023", "en-US", "2023-05-13"},
        {"13/5/2023", "en-US", "2023-05-13"},
        {"05/06/2023", "de-DE", "2023-06-05"},
        {"05/06/2023", "en-US", "2023-05-06"},
        {"05/06/2023", "en-GB", "2023-06-05"},
        {"05/06/2023", "", "2023-05-06"},
        {"12. März 2023", "de-DE", "2023-03-12"},
        {"May 13, 2023", "en-US", "2023-05-13"},
        {"13 décembre 2023", "fr-FR", "2023-12-13"},
        // The time after the day is not taken for the day.
        {"12.05.2023 14:30", "de-DE", "2023-05-12"},
        {"Found: 12.05.2023 14:30", "en-US", "2023-05-12"},
        {"  (12.05.2023)  ", "", "2023-05-12"},
        {"1999-01-01", "", ""},
        {"2023-02-29", "", ""},
        {"2024-02-29", "", "2024-02-29"},
        {"2100-02-29", "", ""},
        {"2000-02-29", "", "2000-02-29"},
        {"2023-13-01", "", ""},
        {"31.04.2023", "", ""},
        {"12.05.23", "", ""},
        {"heute", "de-DE", ""},
        {"", "", ""},
        {"14:30", "", ""},
        {"März 2023", "de-DE", ""},
    };
    for (const auto& c : cases) {
        // The parser returns an optional, so a text without a full, valid day has to come back
        // empty, not as a nearby date: 31.04.2023 is refused, not moved to 1 May.
        const auto got = parse_lab_date(c.text, c.lang);
        // Each expected day is completed with T23:50:00Z, also where the text carries a time of
        // its own such as 14:30. value_or turns a missing result into a plain mismatch, while *got
        // is evaluated only when the check has failed and a value is there.
        if (*c.day)
            EXPECT_EQ(got.value_or("none"), std::string(c.day) + "T23:50:00Z") << c.text << " / " << c.lang;
        else
            EXPECT_FALSE(got) << c.text << " gave " << *got;
    }
}

TEST(LabsPageReading, MissingAndWrongTypedFieldsReadAsEmpty) {
    using browser::labs::parse_labs_page;
    const Json value = parse_json_strict(R"({
        "lang": 5,
        "sections": [
            {"adventureTitle": "  Altstadt  ", "items": [
                {"stageTitle": " Brunnen ", "dateText": " 12.05.2023 "},
                {"stageTitle": 3},
                "kein Objekt",
                {}
            ]},
            {"items": "keine Liste"},
            7,
            {"adventureTitle": null, "items": [{"stageTitle": "Turm", "dateText": ["x"]}]}
        ]
    })");
    const auto page = parse_labs_page(value);
    EXPECT_EQ(page.lang, "");
    // The bare 7 and the section with a null title still take their places, so indexes in the
    // result match those in the JSON. The ASSERT guards the indexing below.
    ASSERT_EQ(page.sections.size(), 4u);
    EXPECT_EQ(page.sections[0].adventure_title, "Altstadt");
    // The same holds for stages: the string "kein Objekt" and the empty object become stages with
    // empty fields.
    ASSERT_EQ(page.sections[0].items.size(), 4u);
    EXPECT_EQ(page.sections[0].items[0].stage_title, "Brunnen");
    EXPECT_EQ(page.sections[0].items[0].date_text, "12.05.2023");
    EXPECT_EQ(page.sections[0].items[1].stage_title, "");
    EXPECT_EQ(page.sections[0].items[2].stage_title, "");
    EXPECT_TRUE(page.sections[1].items.empty());
    EXPECT_EQ(page.sections[2].adventure_title, "");
    EXPECT_EQ(page.sections[3].items.at(0).date_text, "");

    std::vector<caches::LabFind> finds;
    // The four stages of "Altstadt" give finds 0 to 3: the first is named after adventure and
    // stage, the other three fall back to the adventure title alone. Sections 1 and 2 have no
    // stages to add, so "Turm" ends up at index 4.
    append_finds(page, finds);
    // Stages with a title of their own or of their adventure; "Turm" has no adventure title.
    ASSERT_EQ(finds.size(), 5u);
    EXPECT_EQ(finds[0].name, "Altstadt: Brunnen");
    EXPECT_EQ(finds[0].found_date.value_or(""), "2023-05-12T23:50:00Z");
    EXPECT_EQ(finds[1].name, "Altstadt");
    EXPECT_FALSE(finds[1].found_date);
    EXPECT_EQ(finds[4].name, "Turm");

    // A null document, an array at the top and an object in place of the section list each read as
    // no sections.
    EXPECT_TRUE(parse_labs_page(Json()).sections.empty());
    EXPECT_TRUE(parse_labs_page(parse_json_strict("[1,2]")).sections.empty());
    EXPECT_EQ(parse_labs_page(parse_json_strict(R"({"lang":" de-DE ","sections":{}})")).lang, "de-DE");
}

TEST(LabsPageReading, KeysAndSignaturesIgnoreCase) {
    using namespace browser::labs;
    // The two pages differ in letter case and in language, and their signatures must still be
    // equal, so the language is no part of a signature. Within a section "|" separates the stages
    // and "@" the date; "||" separates sections, and "See" without stages adds its title only.
    LabsPage a{"de", {{"Altstadt", {{"Brunnen", "12.05.2023"}, {"Turm", "13.05.2023"}}}, {"See", {}}}};
    LabsPage b{"en", {{"ALTSTADT", {{"brunnen", "12.05.2023"}, {"TURM", "13.05.2023"}}}, {"see", {}}}};
    EXPECT_EQ(section_key(a.sections[0]), "altstadt|brunnen@12.05.2023|turm@13.05.2023");
    EXPECT_EQ(page_signature(a), "altstadt|brunnen@12.05.2023|turm@13.05.2023||see");
    EXPECT_EQ(page_signature(a), page_signature(b));
}

}  // namespace
}  // namespace sorvane::testing
