#pragma once
// Native open, save and message dialogs. In automation mode they answer from a
// queue file instead, so end-to-end tests can drive flows that need a dialog.
#include "util/json.h"

#include <gtk/gtk.h>

#include <filesystem>
#include <optional>

namespace sorvane::shell {

class Dialogs {
public:
    // `queue_file`: a JSON array of answers, the first taken by each dialog.
    explicit Dialogs(std::optional<std::filesystem::path> queue_file) : queue_file_(std::move(queue_file)) {}

    // Each answers as the interface expects: open → path, [paths] or null;
    // save → path or null; message → true/false for OK/Cancel, else true.
    Json open(GtkWindow* parent, const Json& options);
    Json save(GtkWindow* parent, const Json& options);
    Json message(GtkWindow* parent, const Json& options);

private:
    std::optional<Json> next_queued();
    std::optional<std::filesystem::path> queue_file_;
};

}  // namespace sorvane::shell
