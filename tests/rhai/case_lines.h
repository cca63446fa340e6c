#pragma once
// Line references in the expectations of script case files: "@" is the line the comment is on.
#include <cctype>
#include <string>

namespace case_lines {

// Replaces "@", "@-N" and "@+N" by line numbers relative to `line_no` (1-based).
inline std::string with_lines(const std::string& text, size_t line_no) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '@' || i == 0 || text[i - 1] != ' ' || i + 1 > text.size()) {
            out += text[i];
            continue;
        }
        long n = static_cast<long>(line_no);
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '-' || text[j] == '+')) {
            size_t k = j + 1;
            while (k < text.size() && isdigit(static_cast<unsigned char>(text[k]))) ++k;
            if (k > j + 1) {
                long d = std::stol(text.substr(j + 1, k - j - 1));
                n += text[j] == '-' ? -d : d;
                j = k;
            }
        }
        if (j < text.size() && text[j] != ',' && text[j] != ')' && text[j] != ':' && text[j] != ']') {
            out += text[i];
            continue;
        }
        out += std::to_string(n);
        i = j - 1;
    }
    return out;
}

}  // namespace case_lines
