#pragma once
// Long answers whose top level is an array (the cache list) go to the page in
// runs of their elements: the reply to the command carries the first run and
// an answer id, and the page asks for each next run before it parses the one
// it has, so the parse overlaps the crossing of the rest. The page joins the
// runs into the one answer its caller sees. Everything here runs on the main
// thread.
#include "util/json.h"
#include "util/json_array_runs.h"
#include "util/json_ascii.h"

#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace sorvane::shell {

// The page's request for the next run of an answer: `plugin:answer|next` with {answer: id}.
inline constexpr const char* kNextRunCommand = "plugin:answer|next";

class AnswerRuns {
public:
    explicit AnswerRuns(std::size_t run_bytes) : run_bytes_(run_bytes) {}

    // Answers a command of the page in `window` with the JSON text: as one
    // string, or, when its array is longer than one run, as {answer, run, last}.
    void reply(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& window,
               std::shared_ptr<const AsciiJsonText> text);

    // Answers the page's request for the next run with {answer, run, last}, or
    // fails it with a German text when the answer is unknown to that window.
    void reply_next(WebKitScriptMessageReply* reply, JSCContext* context, const std::string& window, const Json& args);

    // The window's page is gone or reloads: its unfetched runs are dropped.
    void forget_window(const std::string& window);

private:
    struct Held {
        std::string window;
        std::shared_ptr<const AsciiJsonText> text;
        JsonArrayRuns runs;
    };
    void reply_run(WebKitScriptMessageReply* reply, JSCContext* context, std::uint64_t id, Held& held);

    std::size_t run_bytes_;
    std::map<std::uint64_t, Held> held_;
    std::uint64_t next_id_ = 1;
};

}  // namespace sorvane::shell
