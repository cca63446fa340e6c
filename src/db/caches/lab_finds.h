#pragma once
// The found Adventure Lab stages of a site import, written into a collection:
// each stage once, as a found cache of type "Adventure Lab" with a "LAB{n}"
// code, however often the import runs.
#include "db/sqlite.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorvane::caches {

inline constexpr const char* kAdventureLabType = "Adventure Lab";

// One found stage: "Adventure: Stage" and its day ("YYYY-MM-DDT23:50:00Z"), when known.
struct LabFind {
    std::string name;
    std::optional<std::string> found_date;
};

struct LabsImportSummary {
    uint64_t pages = 0;
    uint64_t scraped = 0;   // finds handed in, unnamed ones included
    uint64_t imported = 0;  // rows inserted
    uint64_t skipped = 0;   // finds matched to a stored row
};

// In one transaction: a find with a day matches a stored Adventure Lab row of
// the same name (ignoring case) and day, each row at most once; a ten-character
// stored day gets the find's longer date. A find without a day matches a row
// of the same name that no other find took, the oldest first. The rest are
// inserted with the next free "LAB{n}" codes. Throws UserError with the German
// step texts; nothing is written then.
LabsImportSummary save_lab_finds(db::Connection* conn, const std::vector<LabFind>& finds, uint64_t pages);

}  // namespace sorvane::caches
