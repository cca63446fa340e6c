#pragma once
// The variable stack of a run. Entries never move once pushed (storage grows in fixed chunks), so the
// evaluator may hold a pointer to a variable while the callee pushes its own.
#include "rhai/value.h"

#include <memory>
#include <vector>

namespace rhai {

struct Entry {
    uint32_t name = 0;
    uint8_t flags = 0;  // kConst, kModule
    Value value;
    static constexpr uint8_t kConst = 1;
    static constexpr uint8_t kModule = 2;
};

class ScopeStack {
public:
    static constexpr size_t kChunkBits = 8;
    static constexpr size_t kChunk = size_t{1} << kChunkBits;

    size_t size() const { return size_; }
    Entry& operator[](size_t i) { return chunks_[i >> kChunkBits][i & (kChunk - 1)]; }

    Entry& push(uint32_t name, Value v, uint8_t flags = 0) {
        if (size_ == chunks_.size() * kChunk) chunks_.push_back(std::make_unique<Entry[]>(kChunk));
        Entry& e = (*this)[size_++];
        e.name = name;
        e.flags = flags;
        e.value = std::move(v);
        return e;
    }
    void truncate(size_t n) {
        while (size_ > n) (*this)[--size_].value = Value();
    }

private:
    std::vector<std::unique_ptr<Entry[]>> chunks_;
    size_t size_ = 0;
};

}  // namespace rhai
