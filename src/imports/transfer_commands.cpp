#include "imports/transfer.h"
#include "imports/transfer_request.h"
#include "core/app.h"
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

}  // namespace

void add_transfer_commands(CommandTable& t) {
    t.add("transfer_caches_to_database", CommandKind::Blocking,
          {{"request", ArgType::Record, record_reader(imports::transfer_request_spec())}},
          [](CommandCall& c) -> Json {
        const auto request = imports::transfer_request_from_json(c.record("request"));
        try {
            auto state = c.app.state().lock();
            EventReporter reporter(c.app, imports::transfer_progress_label(request));
            return imports::transfer_result_to_json(imports::transfer_caches(*state, request, reporter));
        } catch (const UserError&) {
            throw;  // answered as it stands, never logged
        } catch (const std::exception& e) {
            throw UserError(std::string("Übertragungs-Task fehlgeschlagen: ") + e.what());
        }
    });
}

}  // namespace sorvane
