#pragma once
// The columns of `caches` that update and creation write, bound in one order
// so that both statements share it: the leading group (name … has_corrected_coords),
// then (update only) orig_lat, orig_lon, then the trailing group
// (found_date, elevation, user_flag, personal_note).
#include "db/caches/cache_edit_request.h"
#include "db/sqlite.h"

namespace sorvane::caches {

inline constexpr const char* kLeadingEditColumns[] = {
    "name",        "cache_type",    "container",         "difficulty",       "terrain",       "favorite_points",
    "lat",         "lon",           "owner",             "placed_date",      "country",       "state",
    "available",   "archived",      "found",             "short_description", "long_description", "encoded_hints",
    "url",         "user_data_1",   "user_data_2",       "user_data_3",      "user_data_4",   "has_corrected_coords"};
inline constexpr const char* kTrailingEditColumns[] = {"found_date", "elevation", "user_flag", "personal_note"};

// Bind from parameter `first` on; answer the next free parameter number.
int bind_leading_edit_columns(db::Statement& st, int first, const UpdateGeocache& v);
int bind_trailing_edit_columns(db::Statement& st, int first, const UpdateGeocache& v);

}  // namespace sorvane::caches
