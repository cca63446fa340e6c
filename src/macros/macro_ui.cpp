#include "macros/macro_ui.h"

#include "core/app.h"
#include "core/record_reader.h"
#include "macros/run_cancel.h"

#include <fmt/format.h>

#include <atomic>
#include <cmath>
#include <memory>

namespace sorvane {

namespace {

std::atomic<uint64_t> request_counter{1};

Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// A present finite number, else null.
Json optional_number(const std::optional<double>& n) {
    if (!n || !std::isfinite(*n)) return nullptr;
    return *n;
}

Json field_json(const MacroUiField& f) {
    Json options = Json::array();
    for (const auto& o : f.options) options.push_back(Json{{"value", o.value}, {"label", o.label}});
    Json j = Json::object();
    j["type"] = f.type;
    j["id"] = f.id;
    j["label"] = f.label;
    j["description"] = optional_text(f.description);
    j["placeholder"] = optional_text(f.placeholder);
    j["value"] = f.value;
    j["options"] = std::move(options);
    j["min"] = optional_number(f.min);
    j["max"] = optional_number(f.max);
    j["step"] = optional_number(f.step);
    j["required"] = f.required;
    return j;
}

}  // namespace

std::string next_macro_ui_request_id() {
    return "macro_ui_" + std::to_string(request_counter.fetch_add(1));
}

std::string macro_ui_request_json(const MacroUiRequest& r) {
    Json fields = Json::array();
    for (const auto& f : r.fields) fields.push_back(field_json(f));
    Json buttons = Json::array();
    for (const auto& b : r.buttons)
        buttons.push_back(Json{{"id", b.id}, {"label", b.label}, {"variant", b.variant}, {"cancel", b.cancel}});
    Json j = Json::object();
    j["requestId"] = r.request_id;
    j["title"] = r.title;
    j["description"] = optional_text(r.description);
    j["width"] = r.width ? Json(*r.width) : Json(nullptr);
    j["fields"] = std::move(fields);
    j["buttons"] = std::move(buttons);
    j["dryRun"] = r.dry_run;
    return to_json_text(j);
}

MacroUiAnswer request_macro_ui(App& app, RunCancel& cancel, const MacroUiRequest& request) {
    // The answer slot lives as long as either side holds it; the sender may outlive the wait.
    struct Slot {
        std::optional<MacroUiResponse> response;
    };
    auto slot = std::make_shared<Slot>();
    std::weak_ptr<Slot> weak = slot;
    RunCancel* run = &cancel;
    // The sender is called by the command or the close handler while this run waits; a run that stopped
    // waiting is gone from the map first (see below), so `run` stays valid whenever the sender runs.
    app.subsystem<MacroUiState>().add(request.request_id, [weak, run](MacroUiResponse response) {
        {
            std::lock_guard lock(run->mutex());
            if (auto s = weak.lock()) s->response = std::move(response);
        }
        run->notify();
    });
    try {
        app.host().emit("macro-ui-request", parse_json_strict(macro_ui_request_json(request)));
    } catch (const std::exception& e) {
        app.subsystem<MacroUiState>().remove(request.request_id);
        return std::string("Dialog konnte nicht geöffnet werden: ") + e.what();
    }
    cancel.wait([&] { return slot->response.has_value(); });
    app.subsystem<MacroUiState>().remove(request.request_id);
    std::lock_guard lock(cancel.mutex());
    if (slot->response) return std::move(*slot->response);
    return MacroUiResponse{"cancel", Json::object(), true};  // the run was stopped
}

RecordReader macro_ui_response_reader() {
    auto spec = std::make_shared<RecordSpec>(RecordSpec{
        "MacroUiResponse",
        {FieldSpec{"cancelled", FieldType::Bool}, FieldSpec{"button", FieldType::String},
         FieldSpec{"values", FieldType::Any, false, Json::object()}}});
    return [spec](const Json& value) {
        // The array form may leave out the values (the third member).
        Json out = value.is_array() && value.size() == 2
                       ? read_record(*spec, Json::array({value[0], value[1], Json::object()}))
                       : read_record(*spec, value);
        if (!out["values"].is_object()) throw ArgCause(invalid_type(out["values"], "a map"));
        return out;
    };
}

MacroUiResponse macro_ui_response_from(const Json& r) {
    return MacroUiResponse{r.at("button").get<std::string>(), r.at("values"), r.at("cancelled").get<bool>()};
}

}  // namespace sorvane
