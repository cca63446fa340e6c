#pragma once
// The geocaching website's pocket-query page as the worker's scripts see it,
// answered in place of the tab's page: the page state, the tab click, the
// panel, the links, and the link clicks with their downloads through the
// tab's download handlers. Runs on a thread of its own for the test's life.
#include "fake_tab_views.h"
#include "util/json.h"

#include <filesystem>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sorvane::testing {

struct FakePq {
    // File: the GPX file at `file` itself, as a plain download.
    enum class Answer { Zip, Gpx, CorruptZip, ZipWithoutGpx, Fail, Never, NotClickable, File };
    std::string name;  // the link's text
    std::string id;    // the download's "g=" value and the files' name
    Answer answer = Answer::Zip;
    std::string gpx, wpts;
    std::filesystem::path file;
};

class FakePqSite {
public:
    explicit FakePqSite(FakeTabViews& views);
    ~FakePqSite();

    // Set before the run starts.
    std::vector<FakePq> queries;
    Json extra_links = Json::array();  // further entries of the links answer, after the queries'
    std::atomic<int> signin_answers{0};  // page-state answers that show the sign-in page first
    std::atomic<bool> page_scripts_fail{false};  // every script answers with a script error

    // The kinds of the scripts seen, in order ("state", "tab", "panel", "links", "click").
    std::vector<std::string> seen();
    // Time spent writing the downloads' files, the web view's share of a download.
    std::atomic<std::int64_t> file_writing_ns{0};
    // Called (on the site's thread) before each answer with the script's kind.
    std::function<void(const std::string& kind)> before_answer;

    static std::string href_of(const FakePq& q) { return "/pocket/downloadpq.ashx?g=" + q.id; }

private:
    void loop();
    void answer(FakeTabViews::Call& call);
    void deliver(const std::string& label, const FakePq& q);
    void finish_loads();

    FakeTabViews& views_;
    std::mutex mutex_;
    std::vector<std::string> seen_;
    std::vector<std::string> loaded_;  // "label url" already reported finished
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace sorvane::testing
