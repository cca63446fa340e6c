#pragma once
// The reading the exports' batched loader replaced, kept as the measure its
// answers are compared with: the detail loaders, code by code.
#include "db/caches/full_caches.h"

#include <string>
#include <vector>

namespace sorvane::caches::test {

std::vector<FullCache> load_one_by_one(db::Connection& conn, const std::vector<std::string>& codes);

// The loaded caches as one JSON text: record, attributes, logs, waypoints each.
std::string full_caches_text(const std::vector<FullCache>& caches);

}  // namespace sorvane::caches::test
