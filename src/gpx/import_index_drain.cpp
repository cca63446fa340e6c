/*
 * Works off the pending description queue on the open connection; with nothing pending or no
 * connection it reports no step.
 */
#include "gpx/import_index_drain.h"

#include "db/fts/description_index.h"

#include <algorithm>

namespace sorvane::gpx {

void drain_index_with_progress(AppStateInner& state, TransferProgressEmitter& progress, std::string_view label) {
    const std::uint64_t pending = fts::count_pending_descriptions(state);
    if (pending == 0 || !state.connection) return;
    progress.step("indexing", 0, pending, label);
    fts::drain_description_queue(*state.connection, [&](std::uint64_t indexed) {
        // Capped at the count taken before the drain.
        progress.step("indexing", std::min(indexed, pending), pending, label);
    });
}

}  // namespace sorvane::gpx
