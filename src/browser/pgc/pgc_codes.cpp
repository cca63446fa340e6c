/*
 * Prepares the input of an import: the codes are filtered first, then cut into pieces, and each
 * piece is joined into text for a form field. The cutting and joining check nothing themselves and
 * rely on the filter for codes without commas or blanks. No state is kept between calls.
 */
#include "browser/pgc/pgc_codes.h"

#include "util/unicode_text.h"

#include <algorithm>

namespace sorvane::browser {

namespace {

// Compares the ranges directly, so the C locale has no say and a negative char is simply refused.
bool is_ascii_alnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::vector<std::string> clean_pgc_codes(const std::vector<std::string>& codes) {
    std::vector<std::string> out;
    out.reserve(codes.size());
    for (const auto& raw : codes) {
        std::string code(trim_white_space(raw));
        for (char& c : code)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // The size test drops a bare "GC". " gc1a " passes as "GC1A", while "GC-1" fails at the
        // hyphen.
        if (code.size() > 2 && code.rfind("GC", 0) == 0 && std::all_of(code.begin(), code.end(), is_ascii_alnum))
            out.push_back(std::move(code));
    }
    return out;
}

std::string pgc_list_name(std::string_view given) {
    const std::string_view trimmed = trim_white_space(given);
    return trimmed.empty() ? std::string(kPgcDefaultListName) : std::string(trimmed);
}

std::vector<std::vector<std::string>> chunk_pgc_codes(const std::vector<std::string>& codes) {
    std::vector<std::vector<std::string>> chunks;
    // 2500 codes give the ranges 0-1000, 1000-2000 and 2000-2500. An empty input gives no piece at
    // all.
    for (std::size_t at = 0; at < codes.size(); at += kPgcChunkSize) {
        const std::size_t end = std::min(codes.size(), at + kPgcChunkSize);
        chunks.emplace_back(codes.begin() + static_cast<std::ptrdiff_t>(at),
                            codes.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return chunks;
}

std::string pgc_codes_text(const std::vector<std::string>& chunk) {
    std::string text;
    for (const auto& code : chunk) {
        if (!text.empty()) text += ',';
        text += code;
    }
    return text;
}

}  // namespace sorvane::browser
