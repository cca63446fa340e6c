#include "db/fts/plain_text_batch.h"

#include "db/fts/plain_text.h"

#include <system_error>

namespace sorvane::fts {

PlainTextBatch::PlainTextBatch(const std::vector<PendingDescription>& rows)
    : rows_(rows), slots_(std::make_unique<Slot[]>(rows.size())) {
    if (rows.size() < 2) return;
    try {
        helper_ = std::thread([this] {
            while (convert_next()) {
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: texts() converts every row itself.
    }
}

PlainTextBatch::~PlainTextBatch() {
    next_.store(rows_.size());
    if (helper_.joinable()) helper_.join();
}

bool PlainTextBatch::convert_next() {
    const std::size_t i = next_.fetch_add(1);
    if (i >= rows_.size()) return false;
    Slot& slot = slots_[i];
    try {
        slot.texts.short_plain = html_to_plain_text(rows_[i].short_description.value_or(""));
        slot.texts.long_plain = html_to_plain_text(rows_[i].long_description.value_or(""));
    } catch (...) {
        slot.failure = std::current_exception();
    }
    slot.done.store(true, std::memory_order_release);
    slot.done.notify_all();
    return true;
}

const IndexTexts& PlainTextBatch::texts(std::size_t i) {
    Slot& slot = slots_[i];
    // Rows are taken in order, so until row i is done either it is still
    // untaken (convert it, or the ones before it, here) or the helper has it.
    while (!slot.done.load(std::memory_order_acquire)) {
        if (!convert_next()) slot.done.wait(false, std::memory_order_acquire);
    }
    if (slot.failure) std::rethrow_exception(slot.failure);
    return slot.texts;
}

}  // namespace sorvane::fts
