#pragma once
// The popup round trip of a running macro: the request a dialog function builds, its JSON payload for the
// "macro-ui-request" event, the wait for the interface's answer, and the reader of that answer.
#include "core/command.h"
#include "macros/macro_ui_state.h"
#include "util/json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sorvane {

class App;

struct MacroUiOption {
    std::string value;
    std::string label;
};

struct MacroUiField {
    std::string type = "text";
    std::string id;
    std::string label;
    std::optional<std::string> description;
    std::optional<std::string> placeholder;
    Json value = "";
    std::vector<MacroUiOption> options;
    std::optional<double> min, max, step;
    bool required = false;
};

struct MacroUiButton {
    std::string id;
    std::string label;
    std::string variant = "secondary";
    bool cancel = false;
};

struct MacroUiRequest {
    std::string request_id;
    std::string title;
    std::optional<std::string> description;
    std::optional<uint32_t> width;
    std::vector<MacroUiField> fields;
    std::vector<MacroUiButton> buttons;
    bool dry_run = false;
};

// "macro_ui_N" from the one process-wide counter (starts at 1, never reset).
std::string next_macro_ui_request_id();

// The event payload: compact JSON with the keys in their fixed order.
std::string macro_ui_request_json(const MacroUiRequest& request);

// How a run asks: the answer, or an error text for the script.
using MacroUiAnswer = std::variant<MacroUiResponse, std::string>;
using MacroUiHandle = std::function<MacroUiAnswer(const MacroUiRequest&)>;

class RunCancel;

// Files the request, emits the event and waits for the answer. A stop of the run (`cancel`) ends the wait
// with a dismissal; the run's next operation then ends the script. `before_wait`/`after_wait` run around the
// wait itself (the run gives up its read snapshot meanwhile).
MacroUiAnswer request_macro_ui(App& app, RunCancel& cancel, const MacroUiRequest& request);

// Reader of the `response` argument of submit_macro_ui_response ("struct MacroUiResponse").
RecordReader macro_ui_response_reader();
MacroUiResponse macro_ui_response_from(const Json& normal_form);

}  // namespace sorvane
