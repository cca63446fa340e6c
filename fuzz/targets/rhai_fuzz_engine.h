#pragma once
// The engine every Rhai fuzz target uses: small operation, depth and size
// limits, so a run ends in microseconds whatever the script asks for.
#include "rhai/rhai.h"

#include <memory>

inline rhai::Engine& rhai_fuzz_engine() {
    static const std::unique_ptr<rhai::Engine> engine = [] {
        auto e = std::make_unique<rhai::Engine>();
        rhai::Limits& l = e->limits();
        l.max_operations = 2'000;  // enough for every construct; more only slows the search
        l.max_call_levels = 16;
        l.max_expr_depth = 32;
        l.max_function_expr_depth = 16;
        l.max_string_size = 4096;
        l.max_array_size = 1024;
        l.max_map_size = 1024;
        e->on_print([](std::string_view) {});
        e->on_debug([](std::string_view, std::string_view, rhai::Position) {});
        return e;
    }();
    return *engine;
}
