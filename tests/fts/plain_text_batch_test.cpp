#include "db/fts/plain_text.h"
#include "db/fts/plain_text_batch.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

using sorvane::fts::html_to_plain_text;
using sorvane::fts::PendingDescription;
using sorvane::fts::PlainTextBatch;

namespace {

// Descriptions of every kind the drain meets, repeated so that the helper and
// the caller both take rows.
std::vector<PendingDescription> mixed_rows(int count) {
    const std::optional<std::string> samples[] = {
        std::nullopt,
        "<p>Hallo&nbsp;<b>Welt</b></p>",
        "a &amp;lt; b und c > d",
        "ÄRGER im ΟΔΟΣ\u00a0\u3000Ende",
        std::string(20000, 'x') + "<br>" + std::string(3, ' '),
        "",
    };
    std::vector<PendingDescription> rows;
    for (int i = 0; i < count; ++i) {
        const auto& a = samples[i % std::size(samples)];
        const auto& b = samples[(i / 2 + 1) % std::size(samples)];
        rows.push_back({i + 1, a, b ? std::optional<std::string>(fmt::format("{} Nummer {}", *b, i)) : std::nullopt});
    }
    return rows;
}

TEST(PlainTextBatch, GivesEachRowTheTextsOfTheConversion) {
    for (const int count : {0, 1, 2, 7, 2000}) {
        const auto rows = mixed_rows(count);
        PlainTextBatch batch(rows);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& texts = batch.texts(i);
            EXPECT_EQ(texts.short_plain, html_to_plain_text(rows[i].short_description.value_or(""))) << count << " " << i;
            EXPECT_EQ(texts.long_plain, html_to_plain_text(rows[i].long_description.value_or(""))) << count << " " << i;
        }
    }
}

// A write that fails part-way leaves the rest of the batch unread: the batch
// ends without waiting for rows nobody asks for.
TEST(PlainTextBatch, EndsWhenOnlyPartOfTheBatchWasRead) {
    const auto rows = mixed_rows(500);
    for (const std::size_t read : {0u, 1u, 250u}) {
        PlainTextBatch batch(rows);
        for (std::size_t i = 0; i < read; ++i)
            ASSERT_EQ(batch.texts(i).long_plain, html_to_plain_text(rows[i].long_description.value_or("")));
    }
}

}  // namespace
