#pragma once
// The description-index drain at the end of an import, with its "indexing"
// progress: 0 of the pending count first, then after each committed batch.
#include "core/app_state.h"
#include "core/transfer_progress.h"

#include <string_view>

namespace sorvane::gpx {

void drain_index_with_progress(AppStateInner& state, TransferProgressEmitter& progress, std::string_view label);

}  // namespace sorvane::gpx
