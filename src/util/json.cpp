/*
 * Turns JSON text into a Json value and back, more strictly than the library alone. A parser
 * callback watches the events while nlohmann builds the value: excess depth throws at once, while
 * a repeated key is only noted and thrown after the parse.
 */
#include "util/json.h"

#include <fmt/format.h>

#include <vector>
#include <set>

namespace sorvane {

Json parse_json_strict(std::string_view text) {
    // Track the keys of every open object so that a repeated key fails the parse.
    std::vector<std::set<std::string>> open_objects;
    bool duplicate = false;
    std::string duplicate_key;
    auto callback = [&](int depth, Json::parse_event_t event, Json& parsed) {
        // `depth` counts the containers already open, 0 for the outermost, so 256 nested ones pass
        // and the 257th throws. JsonSyntaxError is no Json::exception, so it leaves the parse past
        // the catch below.
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            depth >= kMaxJsonDepth) {
            throw JsonSyntaxError(fmt::format("nested deeper than {} levels", kMaxJsonDepth));
        }
        switch (event) {
            case Json::parse_event_t::object_start:
                open_objects.emplace_back();
                break;
            case Json::parse_event_t::object_end:
                if (!open_objects.empty()) open_objects.pop_back();
                break;
            case Json::parse_event_t::key:
                if (!open_objects.empty() && !open_objects.back().insert(parsed.get<std::string>()).second) {
                    duplicate = true;
                    duplicate_key = parsed.get<std::string>();
                }
                break;
            default:
                break;
        }
        return true;
    };
    // The library would silently skip these three bytes, so they are refused before it runs.
    if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
        static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
        throw JsonSyntaxError("byte-order mark before the value");
    }
    Json result;
    try {
        result = Json::parse(text.begin(), text.end(), callback, /*allow_exceptions=*/true,
                             /*ignore_comments=*/false);
    } catch (const Json::exception& e) {
        throw JsonSyntaxError(e.what());
    }
    if (duplicate) throw JsonSyntaxError("duplicate key `" + duplicate_key + "`");
    return result;
}

std::string to_json_text(const Json& value) {
    // Ill-formed UTF-8 in a string becomes U+FFFD; the default handler would throw instead.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace sorvane
