/*
 * Keeps three statements prepared for the lifetime of the object, so a run of updates does not
 * compile its SQL again. A lookup asks the table for the exact code, then falls back on a map
 * filled once in the constructor; the id it returns is what the later write addresses.
 */
#include "db/caches/listing_states.h"

#include "util/ascii_text.h"

namespace sorvane::caches {

namespace {

// Rethrows a database failure with the mark of which side it hit. Reading the case variants goes
// through here too, so a failing step there counts as the lookup's.
template <class Step>
auto prepared(bool of_update, Step&& step) {
    try {
        return step();
    } catch (const db::SqliteError& e) {
        throw ListingStates::PrepareError(e, of_update);
    }
}

}  // namespace

ListingStates::ListingStates(db::Connection& conn)
    : lookup_(prepared(false, [&] {
          return conn.prepare("SELECT id, favorite_points, available, archived, found FROM caches WHERE gc_code = ?1");
      })),
      by_id_(prepared(false, [&] {
          return conn.prepare("SELECT id, favorite_points, available, archived, found FROM caches WHERE id = ?1");
      })),
      update_(prepared(true, [&] {
          return conn.prepare("UPDATE caches SET favorite_points = ?1, available = ?2, archived = ?3, found = ?4 WHERE id = ?5");
      })) {
    // Codes stored in another letter case, read once; the row of lowest id
    // answers, as a scan of the table would meet it first.
    prepared(false, [&] {
        // emplace keeps the first entry for a key: with gc1a at id 3 and Gc1a at id 7, GC1A stays
        // mapped to 3.
        db::Statement variants = conn.prepare("SELECT id, gc_code FROM caches WHERE gc_code <> UPPER(gc_code) ORDER BY id");
        while (variants.step()) case_variants_.emplace(ascii_upper(variants.get_text(1)), variants.get_int(0));
    });
}

std::optional<ListingState> ListingStates::find(const std::string& code) {
    lookup_.reset();
    lookup_.bind(1, code);
    if (auto exact = read_one(lookup_)) return exact;
    const auto variant = case_variants_.find(code);
    if (variant == case_variants_.end()) return std::nullopt;
    by_id_.reset();
    by_id_.bind(1, variant->second);
    return read_one(by_id_);
}

std::optional<ListingState> ListingStates::read_one(db::Statement& s) {
    if (!s.step()) return std::nullopt;
    ListingState c{s.get_int(0), s.get_opt_int(1), s.get_int(2) != 0, s.get_int(3) != 0, s.get_int(4) != 0};
    // The values are already copied into c, so the statement can let go of its row.
    s.reset();
    return c;
}

void ListingStates::write(const ListingState& next) {
    update_.reset();
    update_.bind(1, next.favorite_points).bind(2, next.available).bind(3, next.archived);
    update_.bind(4, next.found).bind(5, next.id).run();
}

}  // namespace sorvane::caches
