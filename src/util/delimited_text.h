#pragma once
// Rows of fields from delimited text (CSV-like files of other programs). Line
// ends are LF, CR and CR LF, outside quotes; inside a quoted section every
// character counts literally except the double quote: two in a row are one,
// one followed by anything else closes the section, and that character is then
// read as unquoted. Fields stay as written (no trimming).
#include <string>
#include <string_view>
#include <vector>

namespace sorvane {

enum class QuoteOpening {
    FirstCharacter,     // a quote opens a section only as the field's very first character
    AfterWhiteSpace,    // also after white space only, which is then dropped
};

using DelimitedRow = std::vector<std::string>;

// The last row counts when its field holds text or the row already has fields,
// so a final line break adds no empty row.
std::vector<DelimitedRow> split_delimited_text(std::string_view text, char delimiter, QuoteOpening opening);

// Whether every field is empty once white space is trimmed.
bool is_blank_row(const DelimitedRow& row);

// Text whose bytes are not valid UTF-8 read as ISO 8859-1: each byte the
// character of the same number.
std::string latin1_to_utf8(std::string_view bytes);

}  // namespace sorvane
