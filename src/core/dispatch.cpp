/*
 * Turns an invoke message into a handler run on the thread its kind demands. Sync commands finish
 * before the dispatcher returns, while the other two kinds move the message into a pool task. Each
 * path ends in the same boundary function, which reads the arguments, calls the handler and turns
 * its value or exception into the answer.
 */
#include "core/dispatch.h"

#include "core/app.h"
#include "core/panic_hook.h"
#include "core/user_error.h"

namespace sorvane {

void run_command(App& app, const CommandSpec& spec, Invoke& invoke) {
    try {
        CommandCall call{spec.name, read_command_args(spec, invoke.args), invoke.window_label, app};
        Json answer = spec.handler(call);
        // A handler that fills this text has its returned Json ignored.
        if (call.answer_json_text) invoke.responder->resolve_json_text(std::move(*call.answer_json_text));
        else invoke.responder->resolve(answer);
    } catch (const UserError& e) {
        invoke.responder->reject(e.what());
    } catch (const std::exception& e) {
        // Not a text meant for the user: keep it in the log as a crash entry and still answer.
        log_caught_exception("Befehl " + spec.name);
        invoke.responder->reject(std::string("Unerwarteter Fehler: ") + e.what());
    } catch (...) {
        log_caught_exception("Befehl " + spec.name);
        invoke.responder->reject("Unerwarteter Fehler");
    }
}

bool Dispatcher::dispatch(Invoke invoke) {
    const CommandSpec* spec = table_.find(invoke.name);
    if (!spec) return false;
    switch (spec->kind) {
        case CommandKind::Sync:
            run_command(app_, *spec, invoke);
            break;
        case CommandKind::Async:
            // The task owns the message but only points at the dispatcher and its table entry, so
            // both must outlive queued tasks.
            app_.executor().spawn([this, spec, inv = std::move(invoke)]() mutable { run_command(app_, *spec, inv); });
            break;
        case CommandKind::Blocking:
            app_.executor().spawn_blocking(
                [this, spec, inv = std::move(invoke)]() mutable { run_command(app_, *spec, inv); });
            break;
    }
    return true;
}

}  // namespace sorvane
