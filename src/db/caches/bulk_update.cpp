/*
 * Applies one set of field values to a list of caches. A request arrives as JSON in the shape
 * given by the record spec, is read into a struct, and becomes a single UPDATE text with numbered
 * placeholders. That statement is prepared once and run for each code inside one transaction. For
 * every group of fields a separate set flag, not the value, decides whether its columns are
 * touched.
 */
#include "db/caches/bulk_update.h"

#include "util/unicode_text.h"
#include "db/caches/edit_support.h"
#include "core/user_error.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace sorvane::caches {

namespace {

// The three tables run in parallel: index i means the same user field in each, so their order must
// match. The column names go into the SQL text itself and must stay fixed literals.
constexpr const char* kUserDataColumns[] = {"user_data_1", "user_data_2", "user_data_3", "user_data_4"};
constexpr const char* kUserDataKeys[] = {"userData1", "userData2", "userData3", "userData4"};
constexpr const char* kSetUserDataKeys[] = {"setUserData1", "setUserData2", "setUserData3", "setUserData4"};

FieldSpec flag(const char* key) { return FieldSpec{key, FieldType::Bool, false, Json(false), nullptr}; }
FieldSpec text(const char* key) { return FieldSpec{key, FieldType::String, true, std::nullopt, nullptr}; }

// The key has to be present; only a null value becomes an empty optional.
std::optional<std::string> opt_text(const Json& j, const char* key) {
    const auto& v = j.at(key);
    if (v.is_null()) return std::nullopt;
    return v.get<std::string>();
}

// BulkValue holds either optional text or an int64_t, so flags travel as 0 or 1.
int64_t as_integer(bool b) { return b ? 1 : 0; }

void bind_value(db::Statement& st, int index, const BulkValue& value) {
    // get_if tells which alternative is held, not whether there is a text: an empty optional also
    // takes this branch.
    if (const auto* t = std::get_if<std::optional<std::string>>(&value)) st.bind(index, *t);
    else st.bind(index, std::get<int64_t>(value));
}

}  // namespace

std::shared_ptr<const RecordSpec> bulk_update_request_spec() {
    // Built on the first call and shared by all later ones; C++ makes this initialization of a
    // local static thread-safe.
    static const auto spec = [] {
        RecordSpec s{"BulkUpdateCachesRequest", {FieldSpec{"gcCodes", FieldType::ListString, false, std::nullopt, nullptr}}};
        for (int i = 0; i < 4; ++i) {
            s.fields.push_back(flag(kSetUserDataKeys[i]));
            s.fields.push_back(text(kUserDataKeys[i]));
        }
        for (const char* key : {"setFound", "found", "setFoundDate"}) s.fields.push_back(flag(key));
        s.fields.push_back(text("foundDate"));
        for (const char* key : {"setStatus", "available", "archived", "setUserFlag", "userFlag"})
            s.fields.push_back(flag(key));
        return std::make_shared<const RecordSpec>(std::move(s));
    }();
    return spec;
}

// Reads every key with at(), so the object must already be complete, including the flags that are
// false.
BulkUpdateCachesRequest bulk_update_request_from_json(const Json& j) {
    BulkUpdateCachesRequest r;
    r.gc_codes = j.at("gcCodes").get<std::vector<std::string>>();
    for (int i = 0; i < 4; ++i) {
        r.set_user_data[i] = j.at(kSetUserDataKeys[i]).get<bool>();
        r.user_data[i] = opt_text(j, kUserDataKeys[i]);
    }
    r.set_found = j.at("setFound").get<bool>();
    r.found = j.at("found").get<bool>();
    r.set_found_date = j.at("setFoundDate").get<bool>();
    r.found_date = opt_text(j, "foundDate");
    r.set_status = j.at("setStatus").get<bool>();
    r.available = j.at("available").get<bool>();
    r.archived = j.at("archived").get<bool>();
    r.set_user_flag = j.at("setUserFlag").get<bool>();
    r.user_flag = j.at("userFlag").get<bool>();
    return r;
}

std::optional<BulkUpdateStatement> build_bulk_update(const BulkUpdateCachesRequest& r) {
    std::vector<std::string> assignments;
    BulkUpdateStatement out;
    // The value is stored first, so the new size is its placeholder number, counted from 1. With
    // setFound and setStatus the result is "UPDATE caches SET found = ?1, available = ?2, archived
    // = ?3 WHERE gc_code = ?4".
    auto assign = [&](const char* column, BulkValue value) {
        out.values.push_back(std::move(value));
        assignments.push_back(fmt::format("{} = ?{}", column, out.values.size()));
    };
    for (int i = 0; i < 4; ++i)
        if (r.set_user_data[i]) assign(kUserDataColumns[i], trimmed_or_none(r.user_data[i]));
    if (r.set_found) assign("found", as_integer(r.found));
    if (r.set_found_date) assign("found_date", trimmed_or_none(r.found_date));
    // One flag covers both columns, so a request for the status always writes available and
    // archived together.
    if (r.set_status) {
        assign("available", as_integer(r.available));
        assign("archived", as_integer(r.archived));
    }
    if (r.set_user_flag) assign("user_flag", as_integer(r.user_flag));
    if (assignments.empty()) return std::nullopt;
    out.sql = fmt::format("UPDATE caches SET {} WHERE gc_code = ?{}", fmt::join(assignments, ", "),
                          out.values.size() + 1);
    return out;
}

// Asks build_bulk_update itself instead of testing the flags again, so the two cannot disagree
// when a field is added.
bool bulk_update_changes_nothing(const BulkUpdateCachesRequest& request) {
    return request.gc_codes.empty() || !build_bulk_update(request);
}

uint64_t bulk_update_caches(db::Connection& conn, const BulkUpdateCachesRequest& request) {
    // Both early returns come before the transaction, so an empty request never opens one.
    if (request.gc_codes.empty()) return 0;
    auto statement = build_bulk_update(request);
    if (!statement) return 0;
    auto tx = begin_transaction(conn);
    std::optional<db::Statement> st;
    try {
        st.emplace(conn.prepare(statement->sql));
    } catch (const db::SqliteError& e) {
        throw UserError(fmt::format("Massenänderung konnte nicht vorbereitet werden: {}", e.what()));
    }
    // The code takes the placeholder after the values, as in the WHERE clause: three values put it
    // at 4.
    const int code_index = static_cast<int>(statement->values.size()) + 1;
    uint64_t total = 0;
    for (const auto& code : request.gc_codes) {
        try {
            // SQLite refuses new bindings on a statement that has run and was not reset.
            st->reset();
            for (size_t i = 0; i < statement->values.size(); ++i) bind_value(*st, static_cast<int>(i) + 1, statement->values[i]);
            st->bind(code_index, code);
            // A code listed twice is updated and counted twice; one that matches no row adds 0.
            total += static_cast<uint64_t>(st->run());
        } catch (const db::SqliteError& e) {
            // The message names the code that failed. The exception leaves before the commit
            // below, so the codes already run are not committed either.
            throw UserError(fmt::format("Cache '{}' konnte nicht aktualisiert werden: {}", code, e.what()));
        }
    }
    commit_transaction(*tx);
    return total;
}

}  // namespace sorvane::caches
