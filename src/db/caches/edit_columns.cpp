/*
 * Binds the fields of an edited cache to consecutive parameters in two runs, so a statement can
 * place parameters of its own between them. The order of the calls must match the order of the
 * placeholders in the caller's SQL.
 */
#include "db/caches/edit_columns.h"

namespace sorvane::caches {

int bind_leading_edit_columns(db::Statement& st, int i, const UpdateGeocache& v) {
    auto next = [&](const auto& value) { st.bind(i++, value); };
    next(v.name);
    next(v.cache_type);
    next(v.container);
    next(v.difficulty);
    next(v.terrain);
    next(v.favorite_points);
    next(v.lat);
    next(v.lon);
    next(v.owner);
    next(v.placed_date);
    next(v.country);
    next(v.state);
    next(v.available);
    next(v.archived);
    next(v.found);
    next(v.short_description);
    next(v.long_description);
    next(v.encoded_hints);
    next(v.url);
    next(v.user_data_1);
    next(v.user_data_2);
    next(v.user_data_3);
    next(v.user_data_4);
    next(v.has_corrected_coords);
    // The first index still free: started at 1, the 24 values above take 1 to 24 and 25 comes
    // back.
    return i;
}

int bind_trailing_edit_columns(db::Statement& st, int i, const UpdateGeocache& v) {
    auto next = [&](const auto& value) { st.bind(i++, value); };
    next(v.found_date);
    next(v.elevation);
    next(v.user_flag);
    next(v.personal_note);
    return i;
}

}  // namespace sorvane::caches
