#pragma once
// Keeps the answer of one command run through run_command.
#include "core/dispatch.h"

#include <string>

namespace sorvane::testing {

class RecordingResponder : public Responder {
public:
    void resolve(const Json& value) override { answer = value; }
    void reject(const std::string& text) override { error = text; }
    Json answer = "unanswered";
    std::string error;
};

}  // namespace sorvane::testing
