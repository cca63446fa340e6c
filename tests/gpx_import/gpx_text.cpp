/*
 * Builds GPX text for the import tests by filling fixed templates. The wpt builders return
 * fragments that a test joins in the order it wants, and gpx_document wraps the result in the root
 * element, without which the groundspeak prefix would be undeclared. Values go in without
 * escaping, so a caller must pass text that is already valid XML; this also lets tests write
 * broken values on purpose. The functions share no state.
 */
#include "gpx_text.h"

#include <fmt/format.h>

namespace sorvane::gpx::test {

std::string cache_wpt(const CacheText& c) {
    std::string logs;
    for (const LogText& log : c.logs) {
        // An empty id drops the attribute altogether instead of writing id="", so a test can
        // produce a log that has no id.
        const std::string id = log.id.empty() ? "" : fmt::format(" id=\"{}\"", log.id);
        logs += fmt::format(
            "<groundspeak:log{}><groundspeak:date>{}</groundspeak:date><groundspeak:type>{}</groundspeak:type>"
            "<groundspeak:finder>{}</groundspeak:finder><groundspeak:text encoded=\"False\">{}</groundspeak:text>"
            "</groundspeak:log>\n",
            id, log.date, log.type, log.finder, log.text);
    }
    std::string attributes;
    for (const int id : c.attribute_ids)
        attributes += fmt::format("<groundspeak:attribute id=\"{}\" inc=\"1\">Attribute {}</groundspeak:attribute>", id, id);
    // The placeholders are filled by position, and the name goes in twice: into the desc line and
    // into the cache extension. A new placeholder needs its argument at the same place in the list
    // below.
    return fmt::format(
        "<wpt lat=\"{}\" lon=\"{}\"><name>{}</name><desc>{} by Owner</desc><sym>{}</sym>"
        "<type>Geocache|Traditional Cache</type>\n"
        "<groundspeak:cache id=\"1\" available=\"True\" archived=\"False\">"
        "<groundspeak:name>{}</groundspeak:name><groundspeak:placed_by>Owner</groundspeak:placed_by>"
        "<groundspeak:owner id=\"7\">Owner</groundspeak:owner><groundspeak:type>Traditional Cache</groundspeak:type>"
        "<groundspeak:container>Small</groundspeak:container><groundspeak:attributes>{}</groundspeak:attributes>"
        "<groundspeak:difficulty>2</groundspeak:difficulty><groundspeak:terrain>3</groundspeak:terrain>"
        "<groundspeak:country>Germany</groundspeak:country>"
        "<groundspeak:long_description html=\"True\">{}</groundspeak:long_description>"
        "<groundspeak:encoded_hints>under the stone</groundspeak:encoded_hints>\n"
        "<groundspeak:logs>{}</groundspeak:logs></groundspeak:cache></wpt>\n",
        c.lat, c.lon, c.code, c.name, c.sym, c.name, attributes, c.long_description, logs);
}

std::string waypoint_wpt(const std::string& code, const std::string& name, const std::string& type,
                         const std::string& comment) {
    // Without a comment there is no cmt element at all, not an empty one.
    const std::string cmt = comment.empty() ? "" : fmt::format("<cmt>{}</cmt>", comment);
    return fmt::format("<wpt lat=\"50.1\" lon=\"8.1\"><name>{}</name>{}<desc>{}</desc><type>Waypoint|{}</type></wpt>\n",
                       code, cmt, name, type);
}

std::string bare_wpt(const std::string& name, double lat, double lon) {
    return fmt::format("<wpt lat=\"{}\" lon=\"{}\"><name>{}</name></wpt>\n", lat, lon, name);
}

// The body is appended as it is, so it may be empty or malformed.
std::string gpx_document(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<gpx version=\"1.0\" xmlns=\"http://www.topografix.com/GPX/1/0\" "
           "xmlns:groundspeak=\"http://www.groundspeak.com/cache/1/0/1\">\n" +
           body + "</gpx>\n";
}

std::string caches_document(const std::vector<std::string>& codes) {
    std::string body;
    // The log id contains the code, such as LGCA1 for GCA1. Log ids must differ between caches,
    // because a log already stored for another cache is refused with a warning.
    for (const std::string& code : codes) body += cache_wpt({.code = code, .logs = {{.id = "L" + code}}});
    return gpx_document(body);
}

}  // namespace sorvane::gpx::test
