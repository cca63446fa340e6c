/*
 * Answers the queued script calls of a FakeTabViews from its own thread. Each pass of the loop
 * first reports new page loads as finished, then takes the waiting calls, recognises each script
 * by a piece of its text and replies with matching JSON. A click on a known query also runs a
 * download through the view's handlers. mutex_ guards only the lists of seen kinds and reported
 * loads, so the test's settings have to be in place before calls arrive.
 */
#include "fake_pq_site.h"

#include "zip_builder.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>

namespace sorvane::testing {

namespace {

const char* const kOrigin = "https://www.geocaching.com";

// The first match wins, so the order matters for a script that contains more than one of these
// pieces.
std::string kind_of(const std::string& body) {
    if (body.find("var targetHref") != std::string::npos) return "click";
    if (body.find("isSignin") != std::string::npos) return "state";
    if (body.find("alreadyActive: alreadyActive") != std::string::npos) return "tab";
    if (body.find("divVisible: divVisible") != std::string::npos) return "panel";
    if (body.find("var clean") != std::string::npos) return "links";
    return "other";
}

std::string ok(const Json& value) { return to_json_text(Json{{"ok", true}, {"value", value}}); }

}  // namespace

// The thread starts during construction. thread_ is the last member declared, so all the state
// that loop() uses is initialised by then; keep it last.
FakePqSite::FakePqSite(FakeTabViews& views) : views_(views), thread_([this] { loop(); }) {}

// Waits for the loop's current pass to end, so views_ must outlive this object.
FakePqSite::~FakePqSite() {
    stop_ = true;
    thread_.join();
}

std::vector<std::string> FakePqSite::seen() {
    std::lock_guard lock(mutex_);
    return seen_;
}

void FakePqSite::loop() {
    while (!stop_) {
        finish_loads();
        for (auto& call : views_.take_calls()) answer(call);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Every view's page finishes loading at once.
void FakePqSite::finish_loads() {
    // The label and address together are reported once: a new address on the same view is a new
    // load, while a reload or a return to an earlier address is not reported again.
    for (const auto& label : views_.labels()) {
        FakeTabViews::View view;
        try {
            view = views_.view(label);
        } catch (const std::exception&) {
            // The view can be closed between labels() and this lookup, which then throws; the
            // other views still get their turn.
            continue;
        }
        const std::string key = label + " " + view.url;
        {
            std::lock_guard lock(mutex_);
            if (std::find(loaded_.begin(), loaded_.end(), key) != loaded_.end()) continue;
            loaded_.push_back(key);
        }
        if (view.handlers.page_load) view.handlers.page_load(view.url, browser::PageLoadEvent::Finished);
    }
}

void FakePqSite::answer(FakeTabViews::Call& call) {
    const std::string kind = kind_of(call.body);
    {
        std::lock_guard lock(mutex_);
        seen_.push_back(kind);
    }
    // Called without the lock and after the kind was recorded, so the hook may call seen() and
    // finds this script in it.
    if (before_answer) before_answer(kind);
    if (page_scripts_fail) {
        // The call itself succeeds; the failure is inside the JSON, as for a script that threw in
        // the page.
        call.done({true, R"({"ok":false,"error":"kaputt"})"});
        return;
    }
    if (kind == "state") {
        // fetch_sub returns the value before the decrement: starting at 2, two answers show the
        // sign-in page and the third reads 0 and shows the pocket page.
        const bool signin = signin_answers.fetch_sub(1) > 0;
        call.done({true, ok({{"href", std::string(kOrigin) + (signin ? "/account/signin" : "/pocket/")},
                             {"isSignin", signin},
                             {"hasTabBtn", true},
                             {"hasDownloadableDiv", true},
                             {"hasTable", !signin}})});
    } else if (kind == "tab") {
        call.done({true, ok({{"found", true}, {"alreadyActive", false}})});
    } else if (kind == "panel") {
        call.done({true, ok({{"divVisible", true}, {"hasTable", true}, {"linkCount", queries.size()},
                             {"hasSpinner", false}})});
    } else if (kind == "links") {
        Json links = Json::array();
        for (const auto& q : queries)
            links.push_back({{"name", q.name}, {"href", href_of(q)}, {"absHref", kOrigin + href_of(q)}});
        for (const auto& extra : extra_links) links.push_back(extra);
        call.done({true, ok(links)});
    } else if (kind == "click") {
        std::smatch m;
        // The capture keeps the quotes, so it parses as a JSON string and escapes are resolved.
        // Without a match href stays empty, which equals no query's address, and the click answers
        // false.
        std::regex_search(call.body, m, std::regex("var targetHref = (\"[^\"]*\");"));
        const std::string href = m.empty() ? "" : Json::parse(m[1].str()).get<std::string>();
        const auto q = std::find_if(queries.begin(), queries.end(), [&](const FakePq& p) { return href_of(p) == href; });
        const bool clickable = q != queries.end() && q->answer != FakePq::Answer::NotClickable;
        // The click is answered before its download begins, so the caller has its result before
        // any download event.
        call.done({true, ok(clickable)});
        if (clickable) deliver(call.label, *q);
    } else {
        call.done({true, ok(nullptr)});
    }
}

void FakePqSite::deliver(const std::string& label, const FakePq& q) {
    if (q.answer == FakePq::Answer::Never) return;
    const auto handlers = views_.view(label).handlers;
    const std::string url = kOrigin + href_of(q);
    const bool gpx = q.answer == FakePq::Answer::Gpx || q.answer == FakePq::Answer::File;
    const auto target = handlers.download_requested(url, "/proposed/" + q.id + (gpx ? ".gpx" : ".zip"));
    // The handler chooses where the file goes; with no target the download ends here, without a
    // finished event.
    if (!target) return;
    using A = FakePq::Answer;
    const auto writing = std::chrono::steady_clock::now();
    switch (q.answer) {
        case A::Zip:
            gpx::test::write_zip(*target, {{q.id + ".gpx", q.gpx}, {q.id + "-wpts.gpx", q.wpts}});
            break;
        // The temporary stream closes at the end of the statement, so the file is complete before
        // download_finished is called.
        case A::Gpx: std::ofstream(*target, std::ios::binary) << q.gpx; break;
        case A::File: std::filesystem::copy_file(q.file, *target, std::filesystem::copy_options::overwrite_existing); break;
        case A::CorruptZip: std::ofstream(*target, std::ios::binary) << "PK\x03\x04 not really an archive"; break;
        case A::ZipWithoutGpx: gpx::test::write_zip(*target, {{"readme.txt", "nichts"}}); break;
        // Fail lands here and writes no file; it is reported below as unsuccessful. The corrupt
        // and GPX-less archives are reported as successful, so their defect shows only when the
        // file is opened.
        default: break;
    }
    file_writing_ns += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - writing)
                           .count();
    handlers.download_finished(url, *target, q.answer != A::Fail, q.answer == A::Fail ? "HTTP 500" : "");
}

}  // namespace sorvane::testing
