#pragma once
// gc-browser-pq-status: {active, stage, currentPqIndex, totalPqs,
// currentPqName, error, summary}, to the main window only; an error text is
// also entered in the error log under "browser.pq".
#include "util/json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sorvane {
class App;
}

namespace sorvane::browser::pq {

inline constexpr const char* kPqStatusEvent = "gc-browser-pq-status";

struct PqStatus {
    bool active = true;
    std::string stage;
    uint64_t current_pq_index = 0;
    uint64_t total_pqs = 0;
    std::string current_pq_name;
    std::optional<std::string> error;
    std::optional<Json> summary;
};

Json pq_status_json(const PqStatus& status);
void emit_pq_status(App& app, const PqStatus& status);

// Shorthands for the stages without counts.
void emit_pq_stage(App& app, const char* stage);  // active
void emit_pq_final(App& app, const char* stage, std::optional<std::string> error = std::nullopt,
                   std::optional<Json> summary = std::nullopt);

}  // namespace sorvane::browser::pq
