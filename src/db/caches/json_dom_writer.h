#pragma once
// The writer interface of JsonTextWriter, building a Json value instead of
// text, so that one serialisation function serves both kinds of answer.
#include "util/json.h"

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::caches {

class JsonDomWriter {
public:
    void begin_object() { open(Json::object()); }
    void end_object() { stack_.pop_back(); }
    void begin_array() { open(Json::array()); }
    void end_array() { stack_.pop_back(); }
    void key(std::string_view name) { key_.assign(name); }

    void value(int64_t v) { put(Json(v)); }
    void value(uint64_t v) { put(Json(v)); }
    void value(double v) { put(std::isfinite(v) ? Json(v) : Json(nullptr)); }
    void value(bool v) { put(Json(v)); }
    void value(std::string_view v) { put(Json(std::string(v))); }
    void value(const std::string& v) { put(Json(v)); }
    void value(const char* v) = delete;
    void null() { put(Json(nullptr)); }
    template <class T>
    void value(const std::optional<T>& v) {
        if (v) value(*v);
        else null();
    }

    Json take() { return std::move(root_); }

private:
    // Only the innermost container grows, so the pointers to its ancestors stay valid.
    Json* put(Json v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        return &(parent[key_] = std::move(v));
    }
    void open(Json container) { stack_.push_back(put(std::move(container))); }

    Json root_;
    std::vector<Json*> stack_;
    std::string key_;
};

}  // namespace sorvane::caches
