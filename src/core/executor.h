#pragma once
// The two pools on which asynchronous commands run: workers for tasks (kind A)
// and a larger pool for blocking database and file work (kind B).
#include <functional>
#include <memory>

namespace sorvane {

class Executor {
public:
    Executor(unsigned worker_threads, unsigned blocking_threads);
    ~Executor();
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    void spawn(std::function<void()> task);           // worker pool
    void spawn_blocking(std::function<void()> task);  // blocking pool

private:
    class Pool;
    std::unique_ptr<Pool> workers_;
    std::unique_ptr<Pool> blocking_;
};

}  // namespace sorvane
