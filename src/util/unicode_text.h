#pragma once
// Unicode text rules shared by the whole back end: trimming and folding by the
// White_Space property, the full lower-case mapping (root locale), ASCII-only
// comparisons, and measuring and repairing UTF-8 text.
#include <unicode/umachine.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

// Removes leading and trailing characters with the Unicode White_Space property.
std::string_view trim_white_space(std::string_view text);

// Every run of White_Space becomes one blank; nothing at either end.
std::string fold_white_space(std::string_view text);

// Full Unicode lower-case mapping (root locale, final sigma included). Invalid
// UTF-8 comes out with U+FFFD in place of the broken sequence.
std::string lower_case_full(std::string_view text);
// As lower_case_full, into `out` (cleared first); reuses its capacity.
void lower_case_into(std::string_view text, std::string& out);

// Appends one character as UTF-8 (nothing for a value that is not a character).
void append_utf8(std::string& out, UChar32 code_point);

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// Whether `needle`, a text as lower_case_full gives it, occurs in
// lower_case_full(text). `scratch` holds the lowered text when it has to be
// made: an ASCII needle is sought in the text itself, ASCII letters compared
// without case, unless the text holds one of the two characters whose lower
// case is an ASCII letter (KELVIN SIGN, LATIN CAPITAL LETTER I WITH DOT ABOVE).
bool contains_lowered(std::string_view text, std::string_view needle, std::string& scratch);

// Number of Unicode scalar values of a UTF-8 text.
std::size_t scalar_count(std::string_view text);

// The first `count` characters of a text and the number of its characters,
// counted by lead bytes: on well-formed UTF-8 they agree with utf8_prefix_bytes
// and scalar_count; a stray continuation byte counts for nothing here.
std::string_view first_characters(std::string_view text, std::size_t count);
std::size_t character_count(std::string_view text);

// Byte length of the first `count` characters of UTF-8 text (the whole text
// when it has fewer); `fits` is set when the text has at most `count` characters.
std::size_t utf8_prefix_bytes(std::string_view text, std::size_t count, bool& fits);

// The index of the first byte at or after `from` that is not ASCII, or the text's size: eight bytes at a
// time, for texts that are mostly ASCII with a multi-byte character here and there.
std::size_t ascii_run_end(std::string_view text, std::size_t from);

// True when the text is well-formed UTF-8 (no surrogates, no overlong forms).
bool is_valid_utf8(std::string_view text);

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view text);
// Offset of the first byte that does not belong to well-formed UTF-8 (no
// surrogates, no overlong forms, nothing beyond U+10FFFF), or npos.
std::size_t find_invalid_utf8(std::string_view text);
// As valid_utf8, in place; a well-formed text is left untouched.
void repair_utf8(std::string& text);

// None stays none; a text is trimmed and becomes none when nothing is left.
std::optional<std::string> trimmed_or_none(const std::optional<std::string>& text);

}  // namespace sorvane
