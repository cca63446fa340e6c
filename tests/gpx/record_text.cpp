/*
 * Turns GPX records into text that tests can compare and print. Each record_text overload chains
 * calls on a temporary Lines, which appends one line per field and picks the show overload by the
 * field's type; take() ends the chain and hands over the text. The cache overload also runs its
 * attributes and logs through their own overloads and sets the indented results under a heading.
 */
#include "record_text.h"

#include <fmt/format.h>

#include <optional>

namespace sorvane::gpx {
namespace {

// The quotes keep an empty string visible and tell the text "(absent)" from a missing value.
// Nothing is escaped, so a line break inside a value shows as a line break.
std::string show(const std::string& value) { return fmt::format("\"{}\"", value); }
std::string show(bool value) { return value ? "1" : "0"; }
// The default format is the shortest text that reads back as the same double, so two different
// values don't print alike.
std::string show(double value) { return fmt::format("{}", value); }
std::string show(std::int64_t value) { return fmt::format("{}", value); }
// The plain overloads have to stand above this template: argument-dependent lookup does not search
// this namespace for numbers, bool or std::string.
template <typename T>
std::string show(const std::optional<T>& value) {
    return value ? show(*value) : "(absent)";
}

class Lines {
public:
    template <typename T>
    Lines& add(const char* field, const T& value) {
        text_ += fmt::format("{}: {}\n", field, show(value));
        return *this;
    }
    // The block goes in unchanged, so it must be empty or end in a newline, or the next field
    // would join its last line.
    Lines& add_block(const char* field, const std::string& block) {
        text_ += fmt::format("{}:\n{}", field, block);
        return *this;
    }
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

// Each record closes with "  --", which keeps neighbours apart; no records give an empty string.
template <typename Record>
std::string indented(const std::vector<Record>& records) {
    std::string out;
    for (const Record& record : records) {
        const std::string text = record_text(record);
        std::size_t start = 0;
        // Relies on record_text ending every line with a newline. For "a: 1\nb: 2\n" the pieces
        // start at 0 and 5, and start reaches the size, 10. Without the last newline, end would be
        // npos and end + 1 would wrap to 0.
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            out += "  " + text.substr(start, end - start + 1);
            start = end + 1;
        }
        out += "  --\n";
    }
    return out;
}

}  // namespace

std::string record_text(const GpxAttribute& a) {
    return Lines().add("attribute_id", a.attribute_id).add("inc", a.inc).add("name", a.name).take();
}

std::string record_text(const GpxLog& l) {
    return Lines()
        .add("log_id", l.log_id)
        .add("gc_code", l.gc_code)
        .add("log_date", l.log_date)
        .add("log_type", l.log_type)
        .add("finder", l.finder)
        .add("finder_id", l.finder_id)
        .add("text", l.text)
        .add("encoded", l.encoded)
        .add("log_lat", l.log_lat)
        .add("log_lon", l.log_lon)
        .take();
}

std::string record_text(const GpxWaypoint& w) {
    return Lines()
        .add("code", w.code)
        .add("parent_gc_code", w.parent_gc_code)
        .add("prefix", w.prefix)
        .add("name", w.name)
        .add("waypoint_type", w.waypoint_type)
        .add("lat", w.lat)
        .add("lon", w.lon)
        .add("comment", w.comment)
        .add("url", w.url)
        .take();
}

// A field not added here goes unnoticed when records are compared as text. Attributes and logs
// keep their vector order, so the same logs in another order give a different text.
std::string record_text(const GpxCache& c) {
    return Lines()
        .add("gc_code", c.gc_code)
        .add("cache_id", c.cache_id)
        .add("name", c.name)
        .add("cache_type", c.cache_type)
        .add("container", c.container)
        .add("difficulty", c.difficulty)
        .add("terrain", c.terrain)
        .add("favorite_points", c.favorite_points)
        .add("lat", c.lat)
        .add("lon", c.lon)
        .add("placed_by", c.placed_by)
        .add("owner", c.owner)
        .add("owner_id", c.owner_id)
        .add("placed_date", c.placed_date)
        .add("country", c.country)
        .add("state", c.state)
        .add("available", c.available)
        .add("archived", c.archived)
        .add("found", c.found)
        .add("short_description", c.short_description)
        .add("short_description_html", c.short_description_html)
        .add("long_description", c.long_description)
        .add("long_description_html", c.long_description_html)
        .add("encoded_hints", c.encoded_hints)
        .add("url", c.url)
        .add("gpx_desc", c.gpx_desc)
        .add("sym", c.sym)
        .add("user_data_1", c.user_data_1)
        .add("user_data_2", c.user_data_2)
        .add("user_data_3", c.user_data_3)
        .add("user_data_4", c.user_data_4)
        .add("has_corrected_coords", c.has_corrected_coords)
        .add("orig_lat", c.orig_lat)
        .add("orig_lon", c.orig_lon)
        .add("found_date", c.found_date)
        .add("elevation", c.elevation)
        .add("found_log_id", c.found_log_id)
        .add("user_flag", c.user_flag)
        .add("personal_note", c.personal_note)
        .add("has_cache_data", c.has_cache_data)
        .add_block("attributes", indented(c.attributes))
        .add_block("logs", indented(c.logs))
        .take();
}

}  // namespace sorvane::gpx
