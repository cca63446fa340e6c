/*
 * Plays the site to the import's scripts: a view's page counts as loaded as soon as it is added or
 * navigated, and a script is answered inside call_script itself, on the caller's thread. The
 * script's text is matched to a name, its use is counted, and answer() builds the JSON from the
 * counts, the view's landing address and the current page of sections. site_mutex_ guards
 * addresses, counts and logs; it is released before handlers, hooks and callbacks run, so these
 * may call back into the object.
 */
#include "fake_lab_site.h"

#include "browser/labs/labs_scripts.h"
#include "browser/script_eval.h"

#include <algorithm>

namespace sorvane::testing {

namespace labs = browser::labs;

namespace {

const std::string kGeocaching = "https://www.geocaching.com";
const std::string kLabs = "https://labs.geocaching.com";

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The script's name when the body is one of the import's scripts.
std::string script_name(const std::string& body) {
    // Built once, on the first call. The whole wrapped body is compared, so a text that differs in
    // a single character gets no name and call_script answers it as a failure.
    static const std::vector<std::pair<std::string, std::string>> kScripts{
        {browser::eval_wrapper_body(labs::kLabsPublicIdScript), "public_id"},
        {browser::eval_wrapper_body(labs::kLabsReadyScript), "ready"},
        {browser::eval_wrapper_body(labs::kLabsPageSizeOpenScript), "open"},
        {browser::eval_wrapper_body(labs::kLabsPageSizePickScript), "pick"},
        {browser::eval_wrapper_body(labs::kLabsPageSizeCheckScript), "check"},
        {browser::eval_wrapper_body(labs::kLabsScrapeScript), "scrape"},
        {browser::eval_wrapper_body(labs::kLabsNextPageScript), "next"},
    };
    for (const auto& [text, name] : kScripts)
        if (text == body) return name;
    return {};
}

}  // namespace

Json FakeLabSite::section(const std::string& title, const std::vector<std::pair<std::string, std::string>>& stages) {
    Json items = Json::array();
    for (const auto& [stage, date] : stages) items.push_back({{"stageTitle", stage}, {"dateText", date}});
    return {{"adventureTitle", title}, {"items", items}};
}

int FakeLabSite::count(const std::string& name) {
    std::lock_guard lock(site_mutex_);
    return counts_[name];
}

std::vector<std::string> FakeLabSite::navigations() {
    std::lock_guard lock(site_mutex_);
    return navigations_;
}

std::vector<std::string> FakeLabSite::page_evals() {
    std::lock_guard lock(site_mutex_);
    return page_evals_;
}

void FakeLabSite::load(const std::string& label, const std::string& url) {
    std::string landed = url;
    // Only urls_ takes the redirected address; the base class's view keeps the requested one.
    // Scripts then see a page outside the list and find no sections.
    if (!lands_on.empty() && starts_with(url, kLabs + "/logs/")) landed = lands_on;
    {
        std::lock_guard lock(site_mutex_);
        urls_[label] = landed;
    }
    // view() throws for an unknown label, so the base class must have registered the view before
    // load() runs.
    const auto handlers = view(label).handlers;
    if (handlers.page_load) {
        handlers.page_load(landed, browser::PageLoadEvent::Started);
        handlers.page_load(landed, browser::PageLoadEvent::Finished);
    }
}

void FakeLabSite::add_view(const std::string& label, const std::string& url, const std::string& init_script,
                           const browser::ViewRect& rect, browser::TabViewHandlers handlers) {
    FakeTabViews::add_view(label, url, init_script, rect, std::move(handlers));
    load(label, url);
}

void FakeLabSite::navigate(const std::string& label, const std::string& url) {
    FakeTabViews::navigate(label, url);
    {
        std::lock_guard lock(site_mutex_);
        navigations_.push_back(url);
    }
    load(label, url);
}

void FakeLabSite::call_script(const std::string& label, const std::string& body, browser::ScriptWorld world,
                              std::function<void(browser::ScriptAnswer)> done) {
    // The null callback has the call logged with the view but not queued for take_calls(), since
    // the answer is given here. A refused call or unknown label throws before anything is counted.
    FakeTabViews::call_script(label, body, world, nullptr);
    if (!done) {
        std::lock_guard lock(site_mutex_);
        page_evals_.push_back(body);
        return;
    }
    const std::string name = script_name(body);
    int n = 0;
    std::string url;
    {
        std::lock_guard lock(site_mutex_);
        n = ++counts_[name];
        url = urls_[label];
    }
    // Runs after the url was copied: a navigation made by the hook does not change the address
    // this answer uses, while changed settings such as sections do show in it.
    if (before_script) before_script(name, n);
    if (name.empty()) {
        done({false, "unknown script"});
        return;
    }
    Json value;
    {
        std::lock_guard lock(site_mutex_);
        value = answer(name, url);
    }
    done({true, to_json_text(Json{{"ok", true}, {"value", value}})});
}

int FakeLabSite::page_count() const {
    const int n = static_cast<int>(sections.size());
    // Rounds up: 5 sections at 2 per page give (5 + 1) / 2 = 3 pages. An empty list still counts
    // as one page.
    return std::max(1, (n + page_size - 1) / page_size);
}

Json FakeLabSite::current_page() const {
    Json page = Json::array();
    // The last page may be short: with 3 sections at 2 per page, page 1 holds index 2 alone.
    for (int i = page_ * page_size; i < std::min<int>((page_ + 1) * page_size, static_cast<int>(sections.size())); ++i)
        page.push_back(sections[static_cast<std::size_t>(i)]);
    return page;
}

// The caller must hold site_mutex_; it is not recursive, so nothing in here may lock it again.
Json FakeLabSite::answer(const std::string& name, const std::string& url) {
    const bool on_list = starts_with(url, kLabs + "/logs/");
    const int shown = on_list ? static_cast<int>(current_page().size()) : 0;
    if (name == "public_id") {
        // The current call is already counted. With sign_in_after = 2, calls 1 and 2 show the
        // sign-in page and call 3 is the first signed in; 0 means signed in at once.
        const bool signed_in = counts_["public_id"] > sign_in_after;
        if (!signed_in) return {{"publicGuid", nullptr}, {"href", kGeocaching + "/account/signin"}, {"isSignin", true}};
        const bool here = id_at == IdAt::StartPage || (id_at == IdAt::SearchPage && url.find("/play/search") != std::string::npos);
        return {{"publicGuid", here ? Json(public_id) : Json()}, {"href", url}, {"isSignin", false}};
    }
    if (name == "ready") {
        const bool hydrated = counts_["ready"] > spinner_polls;
        return {{"href", url},
                {"isSignin", false},
                {"sectionCount", hydrated ? shown : 0},
                {"hasSelect", on_list && hydrated && has_select},
                {"hasSpinner", on_list && !hydrated}};
    }
    if (name == "open") {
        if (!on_list || !has_select) return {{"found", false}, {"sectionCount", 0}, {"currentValue", nullptr}, {"hasNextButton", false}};
        return {{"found", true}, {"sectionCount", shown}, {"currentValue", page_size}, {"hasNextButton", page_count() > 1}};
    }
    if (name == "pick") {
        // The size never shrinks, and the larger page starts from the front: 5 sections go from 3
        // pages at size 2 to 2 pages at size 4.
        page_size = std::max(page_size, max_page_size);
        page_ = 0;
        return {{"clicked", true}, {"maxValue", max_page_size}, {"itemCount", 3}};
    }
    if (name == "check") return {{"sectionCount", shown}, {"currentValue", page_size}, {"hasSpinner", false}};
    if (name == "scrape") return {{"lang", lang}, {"sections", on_list ? current_page() : Json::array()}};
    // next
    if (stuck_from >= 0 && page_ >= stuck_from) return {{"clicked", true}, {"reason", "ok"}, {"count", 2}};
    if (page_ + 1 < page_count()) {
        ++page_;
        return {{"clicked", true}, {"reason", "ok"}, {"count", 2}};
    }
    // Reached on the last page only. Both this case and the next report a successful click, so a
    // caller can tell the end of the list only from the sections it scrapes afterwards.
    if (last_page == LastPage::WrapsToFirst) {
        page_ = 0;
        return {{"clicked", true}, {"reason", "ok"}, {"count", 2}};
    }
    if (last_page == LastPage::NextChangesNothing) return {{"clicked", true}, {"reason", "ok"}, {"count", 2}};
    return {{"clicked", false}, {"reason", "disabled"}, {"count", 2}};
}

}  // namespace sorvane::testing
