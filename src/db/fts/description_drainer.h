#pragma once
// The background drain of the open collection's description queue.
//
// Imports answer once their own transactions are committed and then ask this
// drainer to index what they queued (start_if_pending). It works on a
// connection of its own, in short transactions (about 80 ms of writing each),
// and runs each of them only while the AppState lock is free, holding it for
// that transaction: commands on the active connection (edits, imports, the
// description rules, which drain the rest themselves) never meet one of its
// transactions half way, and take turns with it. A macro run, whose own
// connection writes without the lock, takes a Hold for its run.
//
// A switch of collection, a close, a rename, a delete or a backup stops it
// (stop); what is still queued stays in the file for the next drain, which
// starts at the next import or when the collection is opened again.
//
//   fts::description_drainer(app).start_if_pending(*state);  // under the lock
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

namespace sorvane {
class App;
class AppState;
struct AppStateInner;
}  // namespace sorvane

namespace sorvane::db {
class Connection;
}

namespace sorvane::fts {

class DescriptionDrainer {
public:
    // Told true when a drain begins, false when it ends (queue empty, stopped
    // or failed). Called from the thread that changes the state.
    using StateChange = std::function<void(bool building)>;

    DescriptionDrainer(AppState& app_state, StateChange on_change);
    ~DescriptionDrainer();  // stops
    DescriptionDrainer(const DescriptionDrainer&) = delete;
    DescriptionDrainer& operator=(const DescriptionDrainer&) = delete;

    // Starts draining the active collection of `state` when its queue is not
    // empty (a running drain of it carries on). The caller holds the lock of
    // `state`, which must be the AppState given above.
    void start_if_pending(AppStateInner& state);

    // Ends the drain after its current transaction and waits for its thread.
    // The caller may hold the AppState lock.
    void stop();

    // Whether a drain is running.
    bool building() const;

    // Waits until no drain runs (the drain ended on its own or was stopped).
    void wait_idle();

    // While a hold lives, no transaction of the drain runs; taking one waits
    // for the running transaction to end.
    class Hold {
    public:
        explicit Hold(DescriptionDrainer& drainer);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        DescriptionDrainer& drainer_;
    };

    // How the drain divides its work (tests make the transactions tiny).
    struct Pace {
        std::chrono::steady_clock::duration budget = std::chrono::milliseconds(80);
        std::size_t batch_rows = 64;
        std::chrono::steady_clock::duration pause = std::chrono::milliseconds(2);
        // Before the first transaction: the page reloads its list after an
        // import, and that goes first.
        std::chrono::steady_clock::duration start_delay = std::chrono::milliseconds(1000);
    };
    void set_pace(const Pace& pace);

private:
    enum class Turn { More, QueueEmpty, Busy, Failed };

    void run(std::filesystem::path path);
    Turn drain_once(db::Connection& conn, const Pace& pace);
    bool wait_for_stop(std::chrono::steady_clock::duration d);  // true when stopped
    void finish_run();
    void end_worker();  // asks the thread to end and joins it; the caller holds control_
    void announce(bool building);

    AppState& app_state_;
    StateChange on_change_;
    std::mutex control_;  // serialises start and stop (the joins)
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::thread worker_;
    std::filesystem::path path_;
    Pace pace_;
    bool running_ = false;
    bool stopping_ = false;
    bool in_transaction_ = false;
    int holds_ = 0;
    bool announced_ = false;
};

// The application's drainer, a subsystem state added at setup
// (src/program/setup.cpp).
DescriptionDrainer& description_drainer(App& app);

}  // namespace sorvane::fts
