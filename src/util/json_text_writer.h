#pragma once
// A streaming writer of compact JSON text, for answers too large to build as a
// Json value first (the cache list). Its text is byte for byte what
// to_json_text gives for the same value: the same escapes, the same shortest
// round-trip numbers, non-finite reals as null. append_json_string serves
// writers of other layouts (pretty-printed files) with the same escapes.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane {

class JsonTextWriter {
public:
    explicit JsonTextWriter(size_t expected_bytes = 0) { grow(expected_bytes); }

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }
    // Keys are plain identifiers of our own and need no escapes.
    void key(std::string_view name) {
        ensure(name.size() + 4);
        if (need_comma_) *pos_++ = ',';
        *pos_++ = '"';
        std::memcpy(pos_, name.data(), name.size());
        pos_ += name.size();
        *pos_++ = '"';
        *pos_++ = ':';
        need_comma_ = false;
    }

    void value(int64_t v);
    void value(uint64_t v);
    void value(double v);
    void value(bool v) { literal(v ? std::string_view("true") : std::string_view("false")); }
    void value(std::string_view v);
    void null() { literal("null"); }

    template <class T>
    void value(const std::optional<T>& v) {
        if (v) value(*v);
        else null();
    }
    void value(const std::string& v) { value(std::string_view(v)); }
    void value(const char* v) = delete;  // would otherwise pick bool

    // The text written so far; the writer is empty afterwards.
    std::string take();
    size_t size() const { return pos_ ? static_cast<size_t>(pos_ - buffer_.data()) : 0; }
    std::string_view text() const { return {buffer_.data(), size()}; }
    void reserve(size_t bytes) {
        if (static_cast<size_t>(end_ - pos_) < bytes) grow(bytes);
    }
    // The next value starts a text of its own: no comma before it.
    void start_next_value() { need_comma_ = false; }

private:
    void ensure(size_t n) {
        if (static_cast<size_t>(end_ - pos_) < n + 1) grow(n + 1);
    }
    void grow(size_t n);
    void separate() {
        if (need_comma_) *pos_++ = ',';
    }
    void open(char c) {
        ensure(2);
        separate();
        *pos_++ = c;
        need_comma_ = false;
    }
    void close(char c) {
        ensure(1);
        *pos_++ = c;
        need_comma_ = true;
    }
    void literal(std::string_view text) {
        ensure(text.size() + 1);
        separate();
        std::memcpy(pos_, text.data(), text.size());
        pos_ += text.size();
        need_comma_ = true;
    }

    std::string buffer_;  // sized to its capacity; [data, pos_) is written
    char* pos_ = nullptr;
    char* end_ = nullptr;
    bool need_comma_ = false;
};

// Appends `text` as a JSON string (quotes and escapes included).
void append_json_string(std::string& out, std::string_view text);

}  // namespace sorvane
