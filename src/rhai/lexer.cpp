/*
 * Turns UTF-8 source text into tokens, one for each call of next(). next() skips blanks and
 * comments, picks a token kind from the first characters and hands literals to the lex_ methods,
 * which get the start position and begin just after the opening quote; numbers are read from their
 * first digit. All of them share one cursor, i_ with line_ and col_, which only advance() moves,
 * so offset and position stay in step. A backtick string is cut into literal and code parts, and a
 * second Lexer over the same text finds where each code part ends. Bad input leaves through
 * fail(), which throws, so there is no token for errors.
 */
#include "rhai/lexer.h"

#include <charconv>
#include <cstdlib>
#include <unordered_set>

namespace rhai {

namespace {

bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_alpha(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ident_char(char32_t c) { return is_alpha(c) || is_digit(c) || c == '_'; }
// Gives -1 for anything that is not a hex digit. Callers with a smaller radix compare the result
// themselves: '9' gives 9, which lex_number refuses for octal.
int hex_value(char32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

// Tried before kPunct2, because shorter symbols are prefixes of these: with the order swapped,
// "..=" would come out as ".." and "=".
const char* const kPunct3[] = {"..=", "<<=", ">>=", "**=", "===", "!==", "...", "::<"};
const char* const kPunct2[] = {"==", "!=", "<=", ">=", "&&", "||", "??", "..", "?.", "?[", "::", "=>", "+=", "-=",
                               "*=", "/=", "%=", "&=", "|=", "^=", "**", "<<", ">>", "#{", "->", "<-", ":=", "++",
                               "--", "<|", "|>", "(*", "*)", "!.", ":;"};
// This list only classifies a symbol that has already been matched. A reserved symbol must
// therefore also be in kPunct3, kPunct2 or the single characters of next(), or it is split into
// shorter tokens.
const char* const kReserved[] = {"===", "!==", "...", "::<", "->", "<-", ":=", "++", "--", "<|", "|>",
                                 "(*", "*)", "!.", ":;", "?", "~", "#", "@", "$"};

bool is_reserved_symbol(std::string_view s) {
    for (const char* r : kReserved)
        if (s == r) return true;
    return false;
}

}  // namespace

bool is_keyword(std::string_view s) {
    static const std::unordered_set<std::string_view> words = {
        "true", "false", "let", "const", "if", "else", "switch", "do", "while", "until", "loop", "for", "in",
        "continue", "break", "return", "throw", "try", "catch", "fn", "private", "import", "export", "as",
        "global", "this", "print", "debug", "eval", "Fn", "is_def_var", "is_def_fn", "type_of", "call", "curry",
        "is_shared"};
    return words.count(s) > 0;
}

bool is_reserved_word(std::string_view s) {
    static const std::unordered_set<std::string_view> words = {
        "var", "static", "shared", "goto", "match", "case", "public", "protected", "new", "use", "with", "is",
        "module", "package", "super", "spawn", "thread", "go", "sync", "async", "await", "yield", "default",
        "void", "null", "nil"};
    return words.count(s) > 0;
}

// The first character that is not an underscore must be a letter, so "_a1" passes while "", "__"
// and "_1" do not. next() is looser: it returns "_1" as an Ident token.
bool is_valid_identifier(std::string_view s) {
    bool first_alpha = false;
    for (char c : s) {
        if (c == '_') continue;
        first_alpha = is_alpha(static_cast<unsigned char>(c));
        break;
    }
    if (!first_alpha) return false;
    for (char c : s)
        if (!is_ident_char(static_cast<unsigned char>(c))) return false;
    return true;
}

Lexer::Lexer(std::string_view src, size_t offset, Position start)
    : src_(src), i_(offset), line_(start.line), col_(start.column) {}

// Counts characters, not bytes, by decoding again from i_ on each call. The result is 0 at the end
// of the text or when decoding fails, so loops that must stop at the end test i_ against
// src_.size() instead.
char32_t Lexer::peek(size_t ahead) const {
    size_t p = i_;
    char32_t c = 0;
    for (size_t k = 0; k <= ahead; ++k)
        if (!utf8_decode(src_, p, c)) return 0;
    return c;
}

char32_t Lexer::advance() {
    char32_t c = 0;
    if (!utf8_decode(src_, i_, c)) return 0;
    // i_ is already past c here, so peek() sees the character after it. The '\r' of a "\r\n" pair
    // adds no column, while a lone '\r' counts as an ordinary character.
    if (c == '\n') {
        ++line_;
        col_ = 1;
    } else if (c != '\r' || peek() != '\n') {
        ++col_;
    }
    return c;
}

void Lexer::fail(const std::string& msg, Position pos) { throw Error(ErrorKind::Parsing, "Syntax error: " + msg, pos); }

void Lexer::skip_space_and_comments() {
    for (;;) {
        char32_t c = peek();
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            advance();
        } else if (c == '/' && peek(1) == '/') {
            while (i_ < src_.size() && peek() != '\n') advance();
        } else if (c == '/' && peek(1) == '*') {
            advance();
            advance();
            int depth = 1;
            while (i_ < src_.size() && depth > 0) {
                if (peek() == '/' && peek(1) == '*') {
                    advance();
                    advance();
                    ++depth;
                } else if (peek() == '*' && peek(1) == '/') {
                    advance();
                    advance();
                    --depth;
                } else {
                    advance();
                }
            }
        } else {
            return;
        }
    }
}

Token Lexer::next() {
    skip_space_and_comments();
    Token t;
    // Taken after the skipping, so the position is that of the token's own first character.
    t.pos = {line_, col_};
    if (i_ >= src_.size()) {
        t.kind = Tok::End;
        return t;
    }
    char32_t c = peek();
    if (is_digit(c)) return lex_number();
    if (is_alpha(c) || c == '_') {
        // Keywords come out as Ident too. Identifier characters are all ASCII, so the cast to char
        // loses nothing.
        t.kind = Tok::Ident;
        while (is_ident_char(peek())) t.text += static_cast<char>(advance());
        return t;
    }
    if (c == '"') {
        advance();
        return lex_string(t.pos);
    }
    if (c == '`') {
        advance();
        return lex_backtick(t.pos);
    }
    if (c == '\'') {
        advance();
        return lex_char(t.pos);
    }
    if (c == '#') {
        // Counts the '#' signs to tell a raw string from other uses of '#'. For ##"a"## the count
        // is 2, and three characters are consumed, the quote included. Without a quote nothing is
        // consumed, and "#{" is left to the symbol tables.
        int hashes = 0;
        while (peek(static_cast<size_t>(hashes)) == '#') ++hashes;
        if (peek(static_cast<size_t>(hashes)) == '"') {
            for (int k = 0; k <= hashes; ++k) advance();
            return lex_raw_string(t.pos, hashes);
        }
        if (peek(1) == '!') {
            advance();
            advance();
            t.kind = Tok::Reserved;
            t.text = "#!";
            return t;
        }
    }
    // Must come before the symbol tables, which would take the '!' alone. The check of the fourth
    // character keeps "!index" as "!" followed by the identifier "index".
    if (c == '!' && peek(1) == 'i' && peek(2) == 'n' && !is_ident_char(peek(3))) {
        advance();
        advance();
        advance();
        t.kind = Tok::Punct;
        t.text = "!in";
        return t;
    }
    auto rest = src_.substr(i_);
    // Advances one character for each byte of p, which is right because the symbols are all ASCII.
    auto take = [&](std::string_view p) {
        for (size_t k = 0; k < p.size(); ++k) advance();
        t.text = std::string(p);
        t.kind = is_reserved_symbol(p) ? Tok::Reserved : Tok::Punct;
        return t;
    };
    for (const char* p : kPunct3)
        if (rest.starts_with(p)) return take(p);
    for (const char* p : kPunct2)
        if (rest.starts_with(p)) return take(p);
    static const std::string_view singles = "+-*/%&|^!=<>(){}[],;:.?~#@$";
    // Without the c < 128 test the cast could fold a wide character onto a symbol: U+012B would
    // become 0x2B, which is '+'.
    if (c < 128 && singles.find(static_cast<char>(c)) != std::string_view::npos)
        return take(rest.substr(0, 1));
    std::string bad;
    append_utf8(bad, c);
    fail("Unexpected '" + bad + "'", t.pos);
}

Token Lexer::lex_number() {
    Token t;
    t.pos = {line_, col_};
    char32_t c0 = peek(), c1 = peek(1);
    if (c0 == '0' && (c1 == 'x' || c1 == 'X' || c1 == 'o' || c1 == 'O' || c1 == 'b' || c1 == 'B')) {
        int radix = (c1 == 'x' || c1 == 'X') ? 16 : (c1 == 'o' || c1 == 'O') ? 8 : 2;
        advance();
        advance();
        std::string digits;
        for (;;) {
            char32_t d = peek();
            if (d == '_') {
                advance();
                continue;
            }
            int v = hex_value(d);
            // Stops at the first character that is no digit of this radix. In "0b12" that leaves
            // "1" in digits with '2' next, and the is_ident_char test below then refuses the
            // number instead of splitting it in two.
            if (v < 0 || v >= radix) break;
            digits += static_cast<char>(advance());
        }
        uint64_t value = 0;
        // Parsed as unsigned so that the full 64-bit pattern can be written: 0xFFFFFFFFFFFFFFFF is
        // accepted and becomes -1 in ival. More than 64 bits is an error here, unlike for decimal
        // numbers.
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value, radix);
        if (digits.empty() || r.ec != std::errc() || is_ident_char(peek()))
            fail("Invalid number: '" + digits + "'", t.pos);
        t.kind = Tok::Int;
        t.ival = static_cast<int64_t>(value);
        t.text = digits;
        return t;
    }
    std::string text;
    bool is_float = false;
    // Underscores are dropped, so 1_000 gives the text "1000".
    auto digits = [&] {
        while (is_digit(peek()) || peek() == '_') {
            char32_t d = advance();
            if (d != '_') text += static_cast<char>(d);
        }
    };
    digits();
    if (peek() == '.') {
        // The character after the dot decides who owns it. "1.5" is a float, and so is "1." before
        // a blank or the end of the text. In "1..5" and "1.abs" the dot stays unread, for a range
        // or a member access.
        char32_t n = peek(1);
        if (is_digit(n)) {
            advance();
            text += '.';
            is_float = true;
            digits();
        } else if (!is_alpha(n) && n != '_' && n != '.') {
            advance();
            is_float = true;
        }
    }
    // An 'e' belongs to the number only if a digit follows, with or without a sign: "2e-3" is one
    // float, while "2em" is the integer 2 and then the identifier "em".
    if ((peek() == 'e' || peek() == 'E') &&
        (is_digit(peek(1)) || ((peek(1) == '-' || peek(1) == '+') && is_digit(peek(2))))) {
        text += static_cast<char>(advance());
        if (peek() == '-' || peek() == '+') text += static_cast<char>(advance());
        digits();
        is_float = true;
    }
    t.text = text;
    if (!is_float) {
        int64_t v = 0;
        auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        if (r.ec == std::errc()) {
            t.kind = Tok::Int;
            t.ival = v;
            return t;
        }
        // Reached by 9223372036854775808, one above the largest int64_t. The token becomes a
        // Float, but text keeps the exact digits.
        t.int_overflow = true;
    }
    t.kind = Tok::Float;
    t.fval = std::strtod(text.c_str(), nullptr);
    return t;
}

// Called with the backslash already consumed; returns the character the escape stands for. in_char
// selects which quote may be escaped: \' in character literals, \" in strings.
char32_t Lexer::lex_escape(bool in_char) {
    Position pos{line_, col_};  // an invalid escape points at the character after the backslash
    char32_t c = advance();
    // Reads exactly n hex digits, so \x41 gives 4 * 16 + 1 = 65, 'A'. Eight digits just fill 32
    // bits, so v cannot overflow before the range check, which refuses surrogates and values above
    // 0x10FFFF.
    auto hex = [&](int n, char lead) {
        char32_t v = 0;
        std::string seen = std::string("\\") + lead;
        for (int k = 0; k < n; ++k) {
            int h = hex_value(peek());
            if (h < 0) fail("Invalid escape sequence: '" + seen + "'", pos);
            seen += static_cast<char>(advance());
            v = v * 16 + static_cast<char32_t>(h);
        }
        if (v > 0x10FFFF || (v >= 0xD800 && v < 0xE000)) fail("Invalid escape sequence: '" + seen + "'", pos);
        return v;
    };
    switch (c) {
    case '\\': return '\\';
    case 't': return '\t';
    case 'n': return '\n';
    case 'r': return '\r';
    case '"':
        if (!in_char) return '"';
        break;
    case '\'':
        if (in_char) return '\'';
        break;
    case 'x': return hex(2, 'x');
    case 'u': return hex(4, 'u');
    case 'U': return hex(8, 'U');
    default: break;
    }
    std::string seq = "\\";
    append_utf8(seq, c);
    fail("Invalid escape sequence: '" + seq + "'", pos);
}

// At a quote character: a doubled quote stands for one quote (true); a single one closes the string.
bool Lexer::doubled_quote(char32_t quote) {
    // This quote is consumed in both cases, so after false the cursor is already past the end of
    // the string and the caller can return at once.
    advance();
    if (peek() != quote) return false;
    advance();
    return true;
}

Token Lexer::lex_string(Position start) {
    Token t;
    t.kind = Tok::String;
    t.pos = start;
    for (;;) {
        if (i_ >= src_.size()) fail("Open string is not terminated", start);
        char32_t c = peek();
        if (c == '"') {
            if (!doubled_quote('"')) return t;
            t.text += '"';
            continue;
        }
        // A bare line break is an error in this kind of string; only a backslash directly before
        // it lets the string go on.
        if (c == '\n' || (c == '\r' && peek(1) == '\n')) fail("Open string is not terminated", start);
        if (c == '\\') {
            advance();
            char32_t n = peek();
            // A continued line: the break is dropped along with the next line's indentation up to
            // the column of the opening quote. With the quote in column 5, up to five blanks go
            // and a sixth is kept as text.
            if (n == '\n' || (n == '\r' && peek(1) == '\n')) {
                while (peek() != '\n') advance();
                advance();
                while ((peek() == ' ' || peek() == '\t') && col_ <= start.column) advance();
                continue;
            }
            append_utf8(t.text, lex_escape(false));
            continue;
        }
        append_utf8(t.text, advance());
    }
}

Token Lexer::lex_raw_string(Position start, int hashes) {
    Token t;
    t.kind = Tok::String;
    t.pos = start;
    for (;;) {
        if (i_ >= src_.size()) fail("Open string is not terminated", start);
        if (peek() == '"') {
            // A quote closes the string only if as many '#' follow as opened it. With fewer, the
            // quote is content, and the '#' signs are read again as ordinary characters.
            int k = 0;
            while (k < hashes && peek(static_cast<size_t>(k) + 1) == '#') ++k;
            if (k == hashes) {
                for (int j = 0; j <= hashes; ++j) advance();
                return t;
            }
        }
        char32_t c = advance();
        // Drops the '\r' of a "\r\n" pair, so the contents do not depend on the file's line
        // endings.
        if (c == '\r' && peek() == '\n') continue;
        append_utf8(t.text, c);
    }
}

Token Lexer::lex_backtick(Position start) {
    Token t;
    t.kind = Tok::Backtick;
    t.pos = start;
    // A line break right after the opening backtick is not part of the text.
    if (peek() == '\n') advance();
    else if (peek() == '\r' && peek(1) == '\n') {
        advance();
        advance();
    }
    std::string text;
    // Called before each code part and at the end. Empty text adds no part, so an empty string
    // gives an empty parts list.
    auto flush = [&] {
        if (!text.empty()) {
            InterpPart p;
            p.text = std::move(text);
            t.parts.push_back(std::move(p));
            text.clear();
        }
    };
    for (;;) {
        if (i_ >= src_.size()) fail("Open string is not terminated", start);
        char32_t c = peek();
        if (c == '`') {
            if (doubled_quote('`')) {
                text += '`';
                continue;
            }
            flush();
            return t;
        }
        // The only backslash sequence known here; any other backslash is kept as it stands.
        if (c == '\\' && peek(1) == '$' && peek(2) == '{') {
            advance();
            advance();
            advance();
            text += "${";
            continue;
        }
        if (c == '$' && peek(1) == '{') {
            flush();
            advance();
            advance();
            InterpPart part;
            part.is_code = true;
            part.offset = i_;
            part.pos = {line_, col_};
            // Find the matching '}' by tokenizing the embedded code.
            Lexer sub(src_, i_, part.pos);
            // Counting braces over tokens rather than characters keeps a '}' inside a nested
            // string or comment from ending the code, as in ${"}"}. "#{" counts as an opening too,
            // since it is closed by a plain "}".
            int depth = 0;
            for (;;) {
                Token k = sub.next();
                if (k.kind == Tok::End) fail("Open string is not terminated", start);
                if (k.kind != Tok::Punct) continue;
                if (k.text == "{" || k.text == "#{") ++depth;
                else if (k.text == "}") {
                    // sub now stands just past the closing brace. The outer cursor then walks
                    // there with advance() instead of jumping, so that line_ and col_ stay right.
                    if (depth == 0) break;
                    --depth;
                }
            }
            while (i_ < sub.offset()) advance();
            t.parts.push_back(std::move(part));
            continue;
        }
        char32_t ch = advance();
        if (ch == '\r' && peek() == '\n') continue;
        append_utf8(text, ch);
    }
}

Token Lexer::lex_char(Position start) {
    Token t;
    t.kind = Tok::Char;
    t.pos = start;
    std::string seen;
    std::vector<char32_t> chars;
    for (;;) {
        // A line break or the end of the text before the closing quote is an error.
        if (i_ >= src_.size() || peek() == '\n') fail("Invalid character: '" + seen + "'", start);
        char32_t c = peek();
        if (c == '\'') {
            advance();
            break;
        }
        if (c == '\\') {
            advance();
            char32_t e = lex_escape(true);
            chars.push_back(e);
            append_utf8(seen, e);
            continue;
        }
        chars.push_back(advance());
        append_utf8(seen, chars.back());
    }
    // Everything up to the closing quote is gathered first, so the message can show it whole. Both
    // '' and 'ab' fail here.
    if (chars.size() != 1) fail("Invalid character: '" + seen + "'", start);
    t.cval = chars[0];
    return t;
}

}  // namespace rhai
