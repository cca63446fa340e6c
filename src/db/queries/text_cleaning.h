#pragma once
// The text rules of the own-log statistics: a log text with its markup
// removed, its pieces, and the word form of a piece.
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::queries {

// Tags ("<…>") dropped, a lone ">" and every run of white space one blank,
// trimmed at both ends; character references stay as written.
std::string clean_log_text(std::string_view text);

// The white-space-separated pieces of a cleaned text.
std::vector<std::string_view> text_pieces(std::string_view text);

// The piece without leading and trailing characters that are not alphabetic
// (Unicode Alphabetic property), lower-cased in full.
std::string word_of_piece(std::string_view piece);

}  // namespace sorvane::queries
