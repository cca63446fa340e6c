#pragma once
// Hands items from producer threads to consumer threads, holding at most
// `capacity` of them, so the producers run ahead only so far.
//
//   HandoffQueue<Batch> queue(4);
//   producer: if (!queue.push(std::move(batch))) stop();  ... queue.close();
//   consumer: while (auto batch = queue.pop()) use(*batch);  // or queue.cancel()
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

namespace sorvane {

template <class T>
class HandoffQueue {
public:
    explicit HandoffQueue(std::size_t capacity) : capacity_(capacity) {}

    // Waits for room; false once the consumer cancelled (the item is dropped).
    bool push(T item) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return cancelled_ || items_.size() < capacity_; });
        if (cancelled_) return false;
        items_.push_back(std::move(item));
        ready_.notify_one();
        return true;
    }

    // The producer is done: pop answers nothing once the queue is empty.
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        ready_.notify_all();
    }

    // The consumers stop taking: pending and later items are dropped, and
    // every pop answers nothing from now on.
    void cancel() {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        items_.clear();
        room_.notify_all();
        ready_.notify_all();
    }

    std::optional<T> pop() {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return closed_ || cancelled_ || !items_.empty(); });
        if (items_.empty()) return std::nullopt;
        std::optional<T> item(std::move(items_.front()));
        items_.pop_front();
        room_.notify_one();
        return item;
    }

private:
    std::mutex mutex_;
    std::condition_variable room_, ready_;
    std::deque<T> items_;
    std::size_t capacity_;
    bool closed_ = false;
    bool cancelled_ = false;
};

}  // namespace sorvane
