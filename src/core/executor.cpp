/*
 * Runs posted tasks on two separate sets of threads, so long blocking work can't use up the
 * workers. Both are the same pool type: a mutex-guarded queue from which threads take tasks in
 * posting order. Destroying a pool lets its threads empty the queue and then joins them.
 */
#include "core/executor.h"

#include "core/panic_hook.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace sorvane {

class Executor::Pool {
public:
    Pool(unsigned threads, const char* name) {
        for (unsigned i = 0; i < threads; ++i) {
            threads_.emplace_back([this, name, i] {
                std::string thread_name = std::string(name) + "-" + std::to_string(i);
                // Linux refuses thread names longer than 15 characters, so "srvn-blocking-10" is
                // cut to "srvn-blocking-1".
                pthread_setname_np(pthread_self(), thread_name.substr(0, 15).c_str());
                loop();
            });
        }
    }
    ~Pool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        cv_.notify_all();
        for (auto& t : threads_) t.join();
    }
    void post(std::function<void()> task) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(task));
        }
        cv_.notify_one();
    }

private:
    void loop() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex_);
                cv_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                // An empty queue after the wait means stopping_ is set. Tasks still queued at that
                // moment are run first.
                if (queue_.empty()) return;
                // Taken out under the lock but run after its release, so tasks can run side by
                // side and post others.
                task = std::move(queue_.front());
                queue_.pop_front();
            }
            // A task answers its own failures; this only keeps the pool alive.
            try {
                task();
            } catch (...) {
                log_caught_exception("Hintergrundaufgabe");
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

Executor::Executor(unsigned worker_threads, unsigned blocking_threads)
    : workers_(std::make_unique<Pool>(worker_threads, "srvn-worker")),
      blocking_(std::make_unique<Pool>(blocking_threads, "srvn-blocking")) {}

// Defined here because unique_ptr needs the complete Pool. Members go in reverse order, so the
// blocking pool drains while the workers still run.
Executor::~Executor() = default;

void Executor::spawn(std::function<void()> task) { workers_->post(std::move(task)); }
void Executor::spawn_blocking(std::function<void()> task) { blocking_->post(std::move(task)); }

}  // namespace sorvane
