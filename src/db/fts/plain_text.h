#pragma once
// The plain-text form in which descriptions are indexed and searched.
#include <string>
#include <string_view>

namespace sorvane::fts {

// HTML or plain text → lower-case words separated by single blanks and framed
// by one blank at each end (" hallo welt "), or the empty text. Tags are
// dropped where a tag can start ("<" followed by a letter, "/", "!" or "?",
// closed by a later ">"); every other "<" and ">" stays. Block elements, list
// items, table cells and line breaks set their text apart; other tags join
// their neighbours ("W<b>or</b>t" is " wort "). The common named entities and
// numeric entities are decoded. Never fails.
std::string html_to_plain_text(std::string_view html);

}  // namespace sorvane::fts
