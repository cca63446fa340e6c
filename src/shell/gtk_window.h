#pragma once
// One top-level window of the program: a GtkWindow holding a GtkOverlay with
// the interface's web view (and, in "main", later the browser tabs).
#include "core/host.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace sorvane::shell {

class GtkAppWindow : public WindowOps {
public:
    GtkAppWindow(std::string label, GtkWidget* window, GtkWidget* overlay, WebKitWebView* view);

    std::string label() const override { return label_; }
    WindowGeometry geometry() const override;
    bool position_known() const override;
    std::vector<MonitorInfo> monitors() const override;
    void set_position(int x, int y) override;
    void set_size(int width, int height) override;
    void center() override;
    void maximize() override;
    void set_fullscreen(bool on) override;
    void show() override;
    void unminimize() override;
    void focus() override;
    void set_title(const std::string& title) override;
    void close() override;

    GtkWindow* gtk_window() const { return GTK_WINDOW(window_); }
    GtkOverlay* overlay() const { return GTK_OVERLAY(overlay_); }
    WebKitWebView* view() const { return view_; }

    // Kept up to date from window-state-event (GTK has no direct query for it).
    void note_state(GdkWindowState state) { state_ = state; }

private:
    int scale() const;
    std::string label_;
    GtkWidget* window_;
    GtkWidget* overlay_;
    WebKitWebView* view_;
    GdkWindowState state_ = GdkWindowState(0);
};

}  // namespace sorvane::shell
