#pragma once
// The GPX records as one "field: value" line per field, so a test compares a
// whole record at once and a failure names the field that differs.
#include "db/caches/imported_records.h"

#include <ostream>
#include <string>

namespace sorvane::gpx {

std::string record_text(const GpxCache& cache);
std::string record_text(const GpxWaypoint& waypoint);
std::string record_text(const GpxLog& log);
std::string record_text(const GpxAttribute& attribute);

// GoogleTest prints records with these.
inline void PrintTo(const GpxCache& value, std::ostream* out) { *out << record_text(value); }
inline void PrintTo(const GpxWaypoint& value, std::ostream* out) { *out << record_text(value); }
inline void PrintTo(const GpxLog& value, std::ostream* out) { *out << record_text(value); }

}  // namespace sorvane::gpx
