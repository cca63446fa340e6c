#pragma once
// The built-in browser's managed state: its download folder, debug log and the
// panel layout that the main window's resize handling reads.
#include <filesystem>
#include <mutex>

namespace sorvane {

struct BrowserLayout {
    bool visible = false;
    double top_offset = 0.0;
};

class BrowserState {
public:
    BrowserState(std::filesystem::path downloads_dir, std::filesystem::path debug_log)
        : downloads_dir_(std::move(downloads_dir)), debug_log_(std::move(debug_log)) {}

    const std::filesystem::path& downloads_dir() const { return downloads_dir_; }
    const std::filesystem::path& debug_log() const { return debug_log_; }

    BrowserLayout layout_snapshot() const {
        std::lock_guard lock(mutex_);
        return layout_;
    }
    void set_layout(BrowserLayout layout) {
        std::lock_guard lock(mutex_);
        layout_ = layout;
    }

private:
    std::filesystem::path downloads_dir_;
    std::filesystem::path debug_log_;
    mutable std::mutex mutex_;
    BrowserLayout layout_;
};

}  // namespace sorvane
