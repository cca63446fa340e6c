#pragma once
// Tokenizer of Rhai source text. Tokens are pulled one at a time by the parser; errors are thrown as
// rhai::Error of kind Parsing.
#include "rhai/rhai.h"

#include <string>
#include <string_view>
#include <vector>

namespace rhai {

enum class Tok : uint8_t {
    End,
    Int,
    Float,
    String,
    Char,
    Backtick,   // interpolated string: see Token::parts
    Ident,
    Punct,      // operators and punctuation, text in Token::text
    Reserved,   // reserved symbol such as "++"
};

struct InterpPart {
    bool is_code = false;
    std::string text;        // literal text
    size_t offset = 0;       // code: byte offset just after "${"
    Position pos;            // code: position of the first character after "${"
};

struct Token {
    Tok kind = Tok::End;
    std::string text;   // identifier, punctuation, string contents, number text
    int64_t ival = 0;
    double fval = 0;
    char32_t cval = 0;
    bool int_overflow = false;  // decimal literal beyond i64 (kept as float, unless negated)
    Position pos;
    std::vector<InterpPart> parts;
    bool is(std::string_view p) const { return kind == Tok::Punct && text == p; }
    bool is_ident(std::string_view p) const { return kind == Tok::Ident && text == p; }
};

class Lexer {
public:
    Lexer(std::string_view src, size_t offset = 0, Position start = {1, 1});
    Token next();
    size_t offset() const { return i_; }

private:
    char32_t peek(size_t ahead = 0) const;
    char32_t advance();
    void skip_space_and_comments();
    Token lex_number();
    Token lex_string(Position start);
    Token lex_raw_string(Position start, int hashes);
    Token lex_backtick(Position start);
    Token lex_char(Position start);
    char32_t lex_escape(bool in_char);
    bool doubled_quote(char32_t quote);
    [[noreturn]] void fail(const std::string& msg, Position pos);

    std::string_view src_;
    size_t i_;
    int line_, col_;
};

bool is_keyword(std::string_view s);
bool is_reserved_word(std::string_view s);
bool is_valid_identifier(std::string_view s);

}  // namespace rhai
