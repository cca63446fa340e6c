#include "util/json_array_runs.h"

#include <cstring>

namespace sorvane {

namespace {

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The position of the quote that ends the string whose opening quote is at
// `open`, or npos when the text ends inside it. Quotes are found with memchr:
// one is escaped when an odd number of backslashes stands right before it.
std::size_t string_end(std::string_view json, std::size_t open) {
    const char* const begin = json.data();
    const char* const end = begin + json.size();
    const char* from = begin + open + 1;
    while (from < end) {
        const auto* quote = static_cast<const char*>(std::memchr(from, '"', static_cast<std::size_t>(end - from)));
        if (!quote) break;
        std::size_t backslashes = 0;
        for (const char* b = quote - 1; b > begin + open && *b == '\\'; --b) ++backslashes;
        if (backslashes % 2 == 0) return static_cast<std::size_t>(quote - begin);
        from = quote + 1;
    }
    return std::string_view::npos;
}

}  // namespace

JsonArrayRuns::JsonArrayRuns(std::string_view json, std::size_t run_bytes) : json_(json), run_bytes_(run_bytes) {
    while (pos_ < json_.size() && is_json_space(json_[pos_])) ++pos_;
    is_array_ = pos_ < json_.size() && json_[pos_] == '[';
    if (is_array_) ++pos_;
    finished_ = !is_array_;
}

std::optional<JsonArrayRuns::Run> JsonArrayRuns::next() {
    if (finished_) return std::nullopt;
    finished_ = true;  // until a run is found
    const std::size_t start = pos_;
    std::size_t depth = 1;
    for (std::size_t i = start; i < json_.size(); ++i) {
        switch (json_[i]) {
            case '"':
                i = string_end(json_, i);
                if (i == std::string_view::npos) return std::nullopt;
                break;
            case '[':
            case '{':
                ++depth;
                break;
            case ']':
            case '}':
                if (--depth == 0) {
                    for (std::size_t k = i + 1; k < json_.size(); ++k)
                        if (!is_json_space(json_[k])) return std::nullopt;
                    return Run{json_.substr(start, i - start), true};
                }
                break;
            case ',':
                if (depth == 1 && i - start >= run_bytes_) {
                    pos_ = i + 1;
                    finished_ = false;
                    return Run{json_.substr(start, i - start), false};
                }
                break;
            default:
                break;
        }
    }
    return std::nullopt;
}

}  // namespace sorvane
