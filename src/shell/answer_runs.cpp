/*
 * Sends a JSON text to the page whole or run by run, keeping an unfinished answer in held_ under a
 * numeric id. reply() chooses between the two and stores the entry; reply_run() moves that entry
 * on by one run per call and erases it with the last. A request names only the id, not a position,
 * so a run cannot be fetched twice.
 */
#include "shell/answer_runs.h"

#include <utility>

namespace sorvane::shell {

namespace {

constexpr const char* kLostRunText = "Die Antwort des Programms kam nicht vollständig an.";

using Text = std::shared_ptr<const AsciiJsonText>;

// A JavaScript string of part of the text; the bytes are handed to WebKit
// without a copy and keep the text alive until it is done with them.
JSCValue* string_of(JSCContext* context, const Text& text, std::string_view part) {
    // The heap-allocated shared_ptr copy is the bytes' own hold on the text, so held_ may drop its
    // entry while the string is still in use. part must point into text.
    GBytes* bytes = g_bytes_new_with_free_func(part.data(), part.size(),
                                               [](gpointer p) { delete static_cast<Text*>(p); }, new Text(text));
    JSCValue* value = jsc_value_new_string_from_bytes(context, bytes);
    g_bytes_unref(bytes);
    return value;
}

// Consumes the caller's reference to value; the object keeps its own.
void set_property(JSCValue* object, const char* name, JSCValue* value) {
    jsc_value_object_set_property(object, name, value);
    g_object_unref(value);
}

void return_value(WebKitScriptMessageReply* reply, JSCValue* value) {
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
}

}  // namespace

void AnswerRuns::reply(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& window, Text text) {
    JsonArrayRuns probe(text->text(), run_bytes_);
    // With run_bytes_ at 1000, a text of 1000 bytes still goes whole, while an array of 1001 is
    // held.
    if (probe.is_array() && text->text().size() > run_bytes_) {
        const std::uint64_t id = next_id_++;
        auto [it, added] = held_.emplace(id, Held{window, text, std::move(probe)});
        return reply_run(reply, context, id, it->second);
    }
    return_value(reply, string_of(context, text, text->text()));
}

void AnswerRuns::reply_next(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& window,
                            const Json& args) {
    const auto id_value = args.find("answer");
    // A missing, negative or fractional id becomes held_.end() and fails like an already finished
    // answer.
    auto it = id_value != args.end() && id_value->is_number_unsigned() ? held_.find(id_value->get<std::uint64_t>())
                                                                        : held_.end();
    if (it == held_.end() || it->second.window != window)
        return webkit_script_message_reply_return_error_message(reply, kLostRunText);
    reply_run(reply, context, it->first, it->second);
}

void AnswerRuns::reply_run(WebKitScriptMessageReply* reply, JSCContext* context, std::uint64_t id, Held& held) {
    const auto run = held.runs.next();
    if (!run) {
        held_.erase(id);
        return webkit_script_message_reply_return_error_message(reply, kLostRunText);
    }
    JSCValue* object = jsc_value_new_object(context, nullptr, nullptr);
    set_property(object, "answer", jsc_value_new_number(context, static_cast<double>(id)));
    set_property(object, "run", string_of(context, held.text, run->text));
    set_property(object, "last", jsc_value_new_boolean(context, run->last));
    // Erasing destroys held, so this must follow its last use.
    if (run->last) held_.erase(id);
    return_value(reply, object);
}

void AnswerRuns::forget_window(const std::string& window) {
    std::erase_if(held_, [&](const auto& entry) { return entry.second.window == window; });
}

}  // namespace sorvane::shell
