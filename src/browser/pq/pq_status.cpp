/*
 * Turns the progress of a pocket-query run into an event for the main window. The two shorthands
 * fill a PqStatus and pass it to emit_pq_status, which logs an error text before it sends the
 * JSON.
 */
#include "browser/pq/pq_status.h"

#include "core/app.h"
#include "core/error_log.h"

namespace sorvane::browser::pq {

Json pq_status_json(const PqStatus& s) {
    Json j = Json::object();
    j["active"] = s.active;
    j["stage"] = s.stage;
    j["currentPqIndex"] = s.current_pq_index;
    j["totalPqs"] = s.total_pqs;
    j["currentPqName"] = s.current_pq_name;
    // An unset error or summary is sent as null, so both keys are there in every status.
    j["error"] = s.error ? Json(*s.error) : Json(nullptr);
    j["summary"] = s.summary ? *s.summary : Json(nullptr);
    return j;
}

void emit_pq_status(App& app, const PqStatus& status) {
    // Logged before the send, so the error text is kept even when the emit throws.
    if (status.error) write_error_log("browser.pq", *status.error);
    try {
        app.host().emit_to("main", kPqStatusEvent, pq_status_json(status));
    } catch (...) {
        // A lost status is not the run's failure.
    }
}

void emit_pq_stage(App& app, const char* stage) { emit_pq_status(app, PqStatus{true, stage}); }

void emit_pq_final(App& app, const char* stage, std::optional<std::string> error, std::optional<Json> summary) {
    PqStatus status{false, stage};
    status.error = std::move(error);
    status.summary = std::move(summary);
    emit_pq_status(app, status);
}

}  // namespace sorvane::browser::pq
