#pragma once
// AppState: the data folder and one lock over the configuration, the derived
// paths and the connection to the active collection. Every command that reads
// or changes the configuration or touches the active collection holds the lock
// for its whole work.
#include "db/sqlite.h"
#include "core/config.h"

#include <filesystem>
#include <memory>
#include <mutex>

namespace sorvane {

struct AppStateInner {
    PersistedConfig config;
    std::filesystem::path databases_dir;
    std::filesystem::path config_path;
    std::unique_ptr<db::Connection> connection;  // none when no collection is open

    // Writes config.json from `config`; a failure goes to the error log and is
    // otherwise ignored (the in-memory configuration stays the authority).
    void write_config() const;
    // The open connection, or UserError with the given no-collection text.
    db::Connection& require_connection(const char* no_db_text);
};

class AppState {
public:
    AppState(std::filesystem::path data_dir, AppStateInner inner)
        : data_dir_(std::move(data_dir)), inner_(std::move(inner)) {}

    const std::filesystem::path& data_dir() const { return data_dir_; }

    class Guard {
    public:
        explicit Guard(AppState& s) : lock_(s.mutex_), inner_(s.inner_) {}
        Guard(AppState& s, std::try_to_lock_t) : lock_(s.mutex_, std::try_to_lock), inner_(s.inner_) {}
        bool owns_lock() const { return lock_.owns_lock(); }
        AppStateInner* operator->() { return &inner_; }
        AppStateInner& operator*() { return inner_; }

    private:
        std::unique_lock<std::mutex> lock_;
        AppStateInner& inner_;
    };
    Guard lock() { return Guard(*this); }
    // The lock only when it is free at once (background work that gives way
    // to commands); check owns_lock().
    Guard try_lock() { return Guard(*this, std::try_to_lock); }

private:
    std::filesystem::path data_dir_;
    std::mutex mutex_;
    AppStateInner inner_;
};

}  // namespace sorvane
