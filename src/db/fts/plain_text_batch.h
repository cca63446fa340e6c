#pragma once
// The index texts of a batch of queued descriptions, converted on a helper
// thread while the caller writes the rows already converted, in batch order:
// the conversion then costs the writer (which holds the write lock) nothing
// but the rows the helper has not reached yet, which it converts itself.
#include "db/fts/description_index.h"

#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace sorvane::fts {

// A cache's descriptions as `html_to_plain_text` renders them for the index.
struct IndexTexts {
    std::string short_plain;
    std::string long_plain;
};

class PlainTextBatch {
public:
    // Starts converting at once; `rows` must outlive this object.
    explicit PlainTextBatch(const std::vector<PendingDescription>& rows);
    ~PlainTextBatch();  // stops the helper after its current row and joins it
    PlainTextBatch(const PlainTextBatch&) = delete;
    PlainTextBatch& operator=(const PlainTextBatch&) = delete;

    // The texts of rows[i], converted here if no one has taken the row yet,
    // else once the helper has them. Rethrows what the conversion threw.
    const IndexTexts& texts(std::size_t i);

private:
    struct Slot {
        IndexTexts texts;
        std::exception_ptr failure;
        std::atomic<bool> done{false};
    };

    bool convert_next();  // takes the next untaken row; false when none is left

    const std::vector<PendingDescription>& rows_;
    std::unique_ptr<Slot[]> slots_;
    std::atomic<std::size_t> next_{0};
    std::thread helper_;  // last: starts once the members it uses exist
};

}  // namespace sorvane::fts
