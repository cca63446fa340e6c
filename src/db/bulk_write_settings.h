#pragma once
// Bulk writes (imports) run with two connection settings of their own, put
// back once the writing is over:
//   - no automatic WAL checkpoint, which would otherwise copy the whole batch
//     into the database file inside the commit, before the answer; a passive
//     checkpoint runs afterwards on the blocking pool, on a connection of its
//     own, where it holds up neither the answer nor the commands after it,
//     and then empties the log (a truncating checkpoint) when no reader is on it;
//   - a page cache of 64 MiB instead of SQLite's 2 MiB: with the small one the
//     pages of an import's indexes leave the cache long before the commit, are
//     spilled into the WAL and read back from it again and again. The pages
//     are SQLite's own cache, freed when the setting is put back.
//
//   db::BulkWriteSettings bulk(app);  // before the first write
//   ... writes and commits ...
//   // the destructor puts both settings back and schedules the checkpoint
// A connection without the automatic checkpoint (0, or a WAL hook of its own,
// which the setting would replace) keeps it as it is; a cache already as
// large stays too. Nothing is put back on a connection opened meanwhile.
#include <memory>

namespace sorvane {
class App;
}

namespace sorvane::db {

class Connection;

// The page cache of a bulk write (the transfer's target takes it too).
inline constexpr long long kBulkCacheKiB = 64 * 1024;

class BulkWriteSettings {
public:
    explicit BulkWriteSettings(App& app);  // takes the state lock briefly
    ~BulkWriteSettings();
    BulkWriteSettings(const BulkWriteSettings&) = delete;
    BulkWriteSettings& operator=(const BulkWriteSettings&) = delete;

private:
    App& app_;
    const Connection* connection_ = nullptr;  // the one the settings were changed on
    int checkpoint_pages_ = 0;  // the automatic checkpoint's page count before; 0: left as it was
    long long cache_size_ = 0;  // PRAGMA cache_size before; 0: left as it was
};

}  // namespace sorvane::db
