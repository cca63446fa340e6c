#pragma once
// Node storage of object maps.
//
// A map is a red-black tree with one heap block per entry. A map whose size is known when it is built (a
// cache row, a query row, a literal, a copy made for copy-on-write) takes its nodes from one block instead:
// a MapNodeArena with room for that many nodes, handed out in order and never reused. Building and freeing
// such a map costs two heap calls instead of one per entry. Nodes taken after the room is used up, and the
// nodes of maps built without an arena, come from the heap as before; a node given back to an arena stays
// there until the last map holding the arena is gone.
//
// The arena is held by reference counting through the map's allocator (not atomic: a map belongs to one
// thread at a time, as its values do). A copy of a map never shares its arena.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace rhai {

class MapNodeArena {
public:
    // The room one node takes: the entry plus the tree's links (colour and three pointers).
    static constexpr size_t slot_bytes(size_t entry_bytes) {
        const size_t raw = entry_bytes + 4 * sizeof(void*);
        return (raw + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
    }

    // An arena with room for `nodes` nodes of `entry_bytes` each, held once by the caller.
    static MapNodeArena* create(size_t nodes, size_t entry_bytes);

    // Room for one node of `bytes`, or null when the arena is full or the node larger than its slots.
    void* take(size_t bytes) noexcept {
        if (bytes > slot_ || used_ == capacity_) return nullptr;
        return slots() + slot_ * used_++;
    }
    bool owns(const void* p) const noexcept {
        auto* b = static_cast<const unsigned char*>(p);
        return b >= slots() && b < slots() + slot_ * capacity_;
    }
    // Asks for the cache lines of the nodes handed out so far (a hint only: nothing is read).
    void prefetch_nodes() const noexcept {
        const unsigned char* p = slots();
        const unsigned char* end = p + slot_ * used_;
        for (; p < end; p += 64) __builtin_prefetch(p);
    }
    void retain() noexcept { ++refs_; }
    void release() noexcept {
        if (--refs_ == 0) destroy();
    }

private:
    MapNodeArena(size_t capacity, size_t slot) : capacity_(capacity), slot_(slot) {}
    static constexpr size_t header_bytes() {
        return (sizeof(MapNodeArena) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
               alignof(std::max_align_t);
    }
    unsigned char* slots() noexcept { return reinterpret_cast<unsigned char*>(this) + header_bytes(); }
    const unsigned char* slots() const noexcept { return reinterpret_cast<const unsigned char*>(this) + header_bytes(); }
    void destroy() noexcept;

    size_t refs_ = 1;
    size_t used_ = 0;
    size_t capacity_;
    size_t slot_;
};

// The allocator of object maps: nodes from the map's arena while it has room, else from the heap.
template <class T>
class MapAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    MapAllocator() noexcept = default;
    // Takes over the caller's reference to `arena`.
    explicit MapAllocator(MapNodeArena* arena) noexcept : arena_(arena) {}
    MapAllocator(const MapAllocator& o) noexcept : arena_(o.arena_) {
        if (arena_) arena_->retain();
    }
    template <class U>
    MapAllocator(const MapAllocator<U>& o) noexcept : arena_(o.arena()) {
        if (arena_) arena_->retain();
    }
    MapAllocator& operator=(const MapAllocator& o) noexcept {
        if (o.arena_) o.arena_->retain();
        if (arena_) arena_->release();
        arena_ = o.arena_;
        return *this;
    }
    ~MapAllocator() {
        if (arena_) arena_->release();
    }

    T* allocate(size_t n) {
        if (n == 1 && arena_)
            if (void* p = arena_->take(sizeof(T))) return static_cast<T*>(p);
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, size_t n) noexcept {
        if (arena_ && arena_->owns(p)) return;
        std::allocator<T>().deallocate(p, n);
    }
    // A copy of a map starts on the heap; it never shares the original's arena.
    MapAllocator select_on_container_copy_construction() const noexcept { return MapAllocator(); }

    MapNodeArena* arena() const noexcept { return arena_; }
    template <class U>
    bool operator==(const MapAllocator<U>& o) const noexcept { return arena_ == o.arena(); }

private:
    static_assert(alignof(T) <= alignof(std::max_align_t));
    MapNodeArena* arena_ = nullptr;
};

}  // namespace rhai
