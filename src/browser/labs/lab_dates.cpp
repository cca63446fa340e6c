/*
 * Reads a day out of free log text and returns it as a timestamp with the fixed time 23:50:00Z.
 * White space is folded and a leading label dropped first, so both attempts work on the same word
 * list: each word alone as a numeric date, then the words together as a date with a month name.
 * The words are views into the folded string, which has to outlive them. Both readers may return
 * an impossible or half-filled day, so a result counts only after is_valid has accepted it.
 */
#include "browser/labs/lab_dates.h"

#include "util/unicode_text.h"

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <charconv>
#include <vector>

namespace sorvane::browser::labs {

namespace {

struct Day {
    int year = 0, month = 0, day = 0;
};

bool is_leap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Also the filter for parts that were never found: they stay 0 and fail here. The month is checked
// before it serves as an index into the lengths. 29 February passes for 2024 (28 + 1) and fails
// for 2023.
bool is_valid(const Day& d) {
    static constexpr std::array<int, 12> kLengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.year < 2000 || d.year > 2100 || d.month < 1 || d.month > 12 || d.day < 1) return false;
    const int length = kLengths[static_cast<std::size_t>(d.month - 1)] + (d.month == 2 && is_leap(d.year) ? 1 : 0);
    return d.day <= length;
}

// Empty parts are kept, so the part count is always the number of separators plus one: "12//2023"
// gives three parts with an empty middle one, and an empty text gives one empty part.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return parts;
        start = at + 1;
    }
}

// The words of a text whose white space was folded to single blanks.
std::vector<std::string_view> words_of(std::string_view folded) {
    std::vector<std::string_view> words;
    for (auto word : split(folded, ' '))
        if (!word.empty()) words.push_back(word);
    return words;
}

// A run of decimal digits that fits an int.
std::optional<int> number(std::string_view part) {
    // Six digits are at most 999999, so the value cannot overflow an int.
    if (part.empty() || part.size() > 6) return std::nullopt;
    int value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
    // from_chars accepts a leading minus for a signed int, so the digits are checked on their own.
    for (char c : part)
        if (c < '0' || c > '9') return std::nullopt;
    return value;
}

// Matches by prefix, so "de-AT" and "en-GB" count as day first while "en-US" and an empty language
// do not.
bool day_first_language(std::string_view lang) {
    std::string lower;
    for (char c : lang) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    for (const char* prefix : {"de", "en-gb", "fr", "nl", "pl", "cs", "es", "it"})
        if (lower.rfind(prefix, 0) == 0) return true;
    return false;
}

// One word as a numeric date: year-month-day, day.month.year or a/b/year.
std::optional<Day> numeric_day(std::string_view word, std::string_view lang) {
    constexpr std::string_view kDateChars = "-./0123456789";
    const std::size_t first = word.find_first_of(kDateChars);
    if (first == std::string_view::npos) return std::nullopt;
    // Cuts whatever surrounds the date: "(12.05.2023)," becomes "12.05.2023". Other characters
    // between the first and last date character stay in and make number() fail later.
    const std::string_view span = word.substr(first, word.find_last_of(kDateChars) - first + 1);
    std::vector<std::string_view> parts;
    std::size_t year_at = 2;
    if (span.find('-') != std::string_view::npos) {
        parts = split(span, '-');
        year_at = 0;
    } else if (span.find('.') != std::string_view::npos) {
        parts = split(span, '.');
    } else if (span.find('/') != std::string_view::npos) {
        parts = split(span, '/');
    } else {
        return std::nullopt;
    }
    // The four-character year tells a date from other dotted or dashed numbers. With dashes it
    // must come first, so "12-05-2023" is refused. The other two parts may still be out of range
    // here; is_valid sorts them out.
    if (parts.size() != 3 || parts[year_at].size() != 4) return std::nullopt;
    std::array<int, 3> n{};
    for (std::size_t i = 0; i < 3; ++i) {
        auto value = number(parts[i]);
        if (!value) return std::nullopt;
        n[i] = *value;
    }
    if (year_at == 0) return Day{n[0], n[1], n[2]};
    if (span.find('.') != std::string_view::npos) return Day{n[2], n[1], n[0]};
    const int a = n[0], b = n[1];
    // A number above 12 can only be the day: 13/5/2023 is 13 May and 5/13/2023 is the same day.
    // Only when the numbers do not decide does the language: 5/6/2023 is 5 June for "de" and 6 May
    // for "en-us". With both above 12 either order fails in is_valid.
    const bool day_first = (a > 12 && b <= 12) ? true : (b > 12 && a <= 12) ? false : day_first_language(lang);
    return day_first ? Day{n[2], b, a} : Day{n[2], a, b};
}

bool is_letter(UChar32 c) { return c < 0x80 ? ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') : u_isalpha(c) != 0; }

// The word without the non-letters at its ends, lower-cased.
std::string letters_of(std::string_view word) {
    // Walks whole code points so that an umlaut is never cut in half. U8_NEXT yields a negative
    // value for malformed bytes, which then count as non-letters. `end` is the byte after the last
    // letter, so "März," becomes "märz".
    std::size_t start = std::string_view::npos, end = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(word.size());) {
        const int32_t at = i;
        UChar32 c = 0;
        U8_NEXT(word.data(), i, static_cast<int32_t>(word.size()), c);
        if (c >= 0 && is_letter(c)) {
            if (start == std::string_view::npos) start = static_cast<std::size_t>(at);
            end = static_cast<std::size_t>(i);
        }
    }
    if (start == std::string_view::npos) return {};
    return lower_case_full(word.substr(start, end - start));
}

int month_of(const std::string& name) {
    struct Month {
        int number;
        std::array<const char*, 6> names;
    };
    static const std::array<Month, 12> kMonths{{
        {1, {"jan", "januar", "january", "janvier"}},
        {2, {"feb", "februar", "february", "fevrier", "février"}},
        {3, {"mar", "mär", "märz", "maerz", "march", "mars"}},
        {4, {"apr", "april", "avril"}},
        {5, {"may", "mai"}},
        {6, {"jun", "june", "juni", "juin"}},
        {7, {"jul", "july", "juli", "juillet"}},
        {8, {"aug", "august", "aout", "août"}},
        {9, {"sep", "sept", "september", "septembre"}},
        {10, {"oct", "okt", "october", "oktober", "octobre"}},
        {11, {"nov", "november", "novembre"}},
        {12, {"dec", "dez", "december", "dezember", "decembre", "décembre"}},
    }};
    // The comparison is exact, so the names in the table must be lower case like the output of
    // letters_of. Months with fewer than six names leave null pointers in the array, hence the
    // test of n.
    for (const auto& month : kMonths)
        for (const char* n : month.names)
            if (n && name == n) return month.number;
    return 0;
}

// Words with a month name, a day of one or two digits and a four-digit year.
std::optional<Day> named_month_day(const std::vector<std::string_view>& words) {
    // The first hit for each part wins. For "12. März 2023 14:30" the words give day 12, month 3
    // and year 2023; "14:30" has the four digits 1430, but the year is already set. Parts not
    // found stay 0.
    Day d;
    for (auto word : words) {
        if (d.month == 0) {
            if (const int month = month_of(letters_of(word))) {
                d.month = month;
                continue;
            }
        }
        std::string digits;
        for (char c : word)
            if (c >= '0' && c <= '9') digits += c;
        // The digit count is checked before std::stoi, which would throw on an empty string.
        if (digits.size() == 4 && d.year == 0) d.year = std::stoi(digits);
        if ((digits.size() == 1 || digits.size() == 2) && d.day == 0) d.day = std::stoi(digits);
    }
    return d;
}

// A first word like "Found:" or "Gefunden:": letters and one colon at its end.
bool is_label(std::string_view word) {
    // "Found:" qualifies; "14:30" does not end with a colon, and "12:" has no letter, so times and
    // numbers stay in the word list.
    if (word.size() < 2 || word.back() != ':') return false;
    return letters_of(word.substr(0, word.size() - 1)).size() > 0 &&
           word.substr(0, word.size() - 1).find_first_of("0123456789:") == std::string_view::npos;
}

}  // namespace

std::optional<std::string> parse_lab_date(std::string_view text, std::string_view lang) {
    const std::string folded = fold_white_space(text);
    std::vector<std::string_view> words = words_of(folded);
    if (!words.empty() && is_label(words.front())) words.erase(words.begin());
    std::optional<Day> found;
    for (auto word : words) {
        auto day = numeric_day(word, lang);
        // An impossible date does not end the search: in "31.02.2023 01.03.2023" the second word
        // is taken.
        if (day && is_valid(*day)) {
            found = day;
            break;
        }
    }
    if (!found && words.size() >= 3) found = named_month_day(words);
    if (!found || !is_valid(*found)) return std::nullopt;
    return fmt::format("{:04}-{:02}-{:02}T23:50:00Z", found->year, found->month, found->day);
}

}  // namespace sorvane::browser::labs
