#include "imports/transfer.h"
#include "imports/transfer_request.h"
#include "core/app.h"
#include "core/executor.h"
#include "db/open_connections.h"
#include "imports/import_commands.h"
#include "core/transfer_progress.h"
#include "core/user_error.h"

namespace sorvane {

namespace {

// The progress events of the command: kind "export", one label per run.
class EventReporter : public imports::TransferReporter {
public:
    EventReporter(App& app, std::string label) : emitter_(app, TransferKind::Export), label_(std::move(label)) {}
    void progress(std::string_view stage, uint64_t current, uint64_t total) override {
        emitter_.step(stage, current, total, label_);
    }

private:
    TransferProgressEmitter emitter_;
    std::string label_;
};

// The target's connection closes on the blocking pool: its close copies the
// write's log into the file, which the answer need not wait for. Its lease
// lives until then: a delete or rename of the target is refused meanwhile,
// as one of the collection is while an import's checkpoint runs.
imports::TargetHandOver close_after_answer(App& app) {
    return [&app](db::RegisteredConnection&& target) {
        auto held = std::make_shared<db::RegisteredConnection>(std::move(target));
        app.executor().spawn_blocking([held]() mutable { held.reset(); });
    };
}

}  // namespace

void add_transfer_commands(CommandTable& t) {
    t.add("transfer_caches_to_database", CommandKind::Blocking,
          {{"request", ArgType::Record, record_reader(imports::transfer_request_spec())}},
          [](CommandCall& c) -> Json {
        const auto request = imports::transfer_request_from_json(c.record("request"));
        try {
            auto state = c.app.state().lock();
            EventReporter reporter(c.app, imports::transfer_progress_label(request));
            return imports::transfer_result_to_json(
                imports::transfer_caches(*state, request, reporter, close_after_answer(c.app)));
        } catch (const UserError&) {
            throw;  // answered as it stands, never logged
        } catch (const std::exception& e) {
            throw UserError(std::string("Übertragungs-Task fehlgeschlagen: ") + e.what());
        }
    });
}

}  // namespace sorvane
