#pragma once
// JSON text with every non-ASCII character written as a \uXXXX escape. It
// parses to the same value, and a web view keeps an all-ASCII text as one byte
// per character: the cache list crosses to the page in half the bytes and is
// parsed into one-byte strings.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace sorvane {

// The ASCII form of a JSON text: the text itself when it was ASCII already,
// otherwise bytes of its own.
class AsciiJsonText {
public:
    explicit AsciiJsonText(std::string kept) : kept_(std::move(kept)) {}
    AsciiJsonText(std::unique_ptr<char[]> made, std::size_t size) : made_(std::move(made)), size_(size) {}

    std::string_view text() const { return made_ ? std::string_view(made_.get(), size_) : std::string_view(kept_); }
    std::string take_text() && { return made_ ? std::string(text()) : std::move(kept_); }

private:
    std::string kept_;
    std::unique_ptr<char[]> made_;
    std::size_t size_ = 0;
};

// `json` must be JSON text (non-ASCII bytes occur only inside its strings).
// Characters above U+FFFF become a surrogate pair; an ill-formed UTF-8
// sequence becomes \ufffd. A long text is converted by a few threads, each a
// part that begins at an ASCII byte (never inside a character).
AsciiJsonText json_as_ascii(std::string json);
inline std::string json_text_as_ascii(std::string json) { return json_as_ascii(std::move(json)).take_text(); }

}  // namespace sorvane
