/*
 * Splits text in one pass as a small state machine: quoted_ decides whether a character is literal
 * or may be a quote, delimiter or line end. Characters gather in field_, end_field moves that into
 * row_, and end_row moves the row into rows_. Two helpers recognise blank rows and turn Latin-1
 * bytes into UTF-8.
 */
#include "util/delimited_text.h"

#include "util/unicode_text.h"

namespace sorvane {
namespace {

class Splitter {
public:
    Splitter(char delimiter, QuoteOpening opening) : delimiter_(delimiter), opening_(opening) {}

    // Good for one call, since it moves the rows out. A quoted section still open at the end of
    // the text simply ends there.
    std::vector<DelimitedRow> split(std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (quoted_) {
                if (c != '"') {
                    field_ += c;
                } else if (i + 1 < text.size() && text[i + 1] == '"') {
                    field_ += '"';
                    ++i;
                } else {
                    quoted_ = false;  // the next character is read unquoted
                }
                continue;
            }
            if (c == '"' && opens_quote()) {
                // Drops the white space that AfterWhiteSpace allows before the quote.
                field_.clear();
                quoted_ = true;
            } else if (c == delimiter_) {
                end_field();
            } else if (c == '\n' || c == '\r') {
                end_row();
                // Takes CR LF as one line end; otherwise the LF would add a row with one empty
                // field.
                if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            } else {
                field_ += c;
            }
        }
        // For "a," the field is empty but the row holds "a", so the result is a row of two fields.
        if (!field_.empty() || !row_.empty()) end_row();
        return std::move(rows_);
    }

private:
    bool opens_quote() const {
        if (field_.empty()) return true;
        return opening_ == QuoteOpening::AfterWhiteSpace && trim_white_space(field_).empty();
    }

    void end_field() {
        row_.push_back(std::move(field_));
        // A moved-from string has no specified content, so it is emptied explicitly.
        field_.clear();
    }

    void end_row() {
        end_field();
        rows_.push_back(std::move(row_));
        row_.clear();
    }

    char delimiter_;
    QuoteOpening opening_;
    bool quoted_ = false;
    std::string field_;
    DelimitedRow row_;
    std::vector<DelimitedRow> rows_;
};

}  // namespace

std::vector<DelimitedRow> split_delimited_text(std::string_view text, char delimiter, QuoteOpening opening) {
    return Splitter(delimiter, opening).split(text);
}

bool is_blank_row(const DelimitedRow& row) {
    for (const std::string& field : row)
        if (!trim_white_space(field).empty()) return false;
    return true;
}

std::string latin1_to_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            text += c;
        } else {
            // Two bytes cover 0x80 to 0xFF: 0xE4 becomes 0xC3 0xA4.
            text += static_cast<char>(0xC0 | (b >> 6));
            text += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return text;
}

}  // namespace sorvane
