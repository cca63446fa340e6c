#pragma once
// JSON text with every non-ASCII character written as a \uXXXX escape. It
// parses to the same value, and a web view keeps an all-ASCII text as one byte
// per character: the cache list crosses to the page in half the bytes and is
// parsed into one-byte strings.
#include <string>

namespace sorvane {

// `json` must be JSON text (non-ASCII bytes occur only inside its strings).
// Characters above U+FFFF become a surrogate pair; an ill-formed UTF-8
// sequence becomes \ufffd. A text that is ASCII already is handed back as it is.
std::string json_text_as_ascii(std::string json);

}  // namespace sorvane
