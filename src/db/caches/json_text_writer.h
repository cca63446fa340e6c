#pragma once
// A streaming writer of compact JSON text, for answers too large to build as a
// Json value first (the cache list). Its text is byte for byte what
// to_json_text gives for the same value: the same escapes, the same shortest
// round-trip numbers, non-finite reals as null.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvane::caches {

class JsonTextWriter {
public:
    explicit JsonTextWriter(std::string& out) : out_(out) {}

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }
    // Keys are plain identifiers of our own and need no escapes.
    void key(std::string_view name);

    void value(int64_t v);
    void value(uint64_t v);
    void value(double v);
    void value(bool v);
    void value(std::string_view v);
    void null();

    template <class T>
    void value(const std::optional<T>& v) {
        if (v) value(*v);
        else null();
    }
    void value(const std::string& v) { value(std::string_view(v)); }
    void value(const char* v) = delete;  // would otherwise pick bool

private:
    void separate() {
        if (need_comma_) out_.push_back(',');
    }
    void open(char c) {
        separate();
        out_.push_back(c);
        need_comma_ = false;
    }
    void close(char c) {
        out_.push_back(c);
        need_comma_ = true;
    }
    std::string& out_;
    bool need_comma_ = false;
};

// Appends `text` as a JSON string (quotes and escapes included).
void append_json_string(std::string& out, std::string_view text);

}  // namespace sorvane::caches
