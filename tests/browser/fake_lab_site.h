#pragma once
// The geocaching website and the Adventure Lab log list as the import's page
// scripts see them: the views of FakeTabViews, whose pages load at once and
// answer each of the import's scripts from a small model of the site.
#include "fake_tab_views.h"
#include "util/json.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace sorvane::testing {

class FakeLabSite : public FakeTabViews {
public:
    // Where the signed-in user's public id can be read.
    enum class IdAt { StartPage, SearchPage, Nowhere };
    // What the next button does on the last page.
    enum class LastPage { Disabled, NextChangesNothing, WrapsToFirst };

    static constexpr const char* kPublicId = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

    // Sections of the whole list: {adventureTitle, items: [{stageTitle, dateText}]}.
    std::vector<Json> sections;
    std::string lang = "de-DE";
    IdAt id_at = IdAt::StartPage;
    std::string public_id = kPublicId;
    // Id evaluations answered with the sign-in page before the user is signed in.
    int sign_in_after = 0;
    // Ready evaluations of the log list that still show only a spinner.
    int spinner_polls = 0;
    bool has_select = true;
    int page_size = 2;
    int max_page_size = 4;
    LastPage last_page = LastPage::Disabled;
    // The next button from this page on changes nothing (-1: never).
    int stuck_from = -1;
    // The Lab site's page that the log list's address lands on instead (empty: the list).
    std::string lands_on;

    // Called with the script's name before it is answered ("public_id",
    // "ready", "open", "pick", "check", "scrape", "next"); on the worker's thread.
    std::function<void(const std::string& name, int count)> before_script;

    int count(const std::string& name);
    std::vector<std::string> navigations();
    std::vector<std::string> page_evals();  // scripts handed over without an answer

    static Json section(const std::string& title, const std::vector<std::pair<std::string, std::string>>& stages);

    void add_view(const std::string& label, const std::string& url, const std::string& init_script,
                  const browser::ViewRect& rect, browser::TabViewHandlers handlers) override;
    void navigate(const std::string& label, const std::string& url) override;
    void call_script(const std::string& label, const std::string& body, browser::ScriptWorld world,
                     std::function<void(browser::ScriptAnswer)> done) override;

private:
    void load(const std::string& label, const std::string& url);
    Json answer(const std::string& name, const std::string& url);
    Json current_page() const;
    int page_count() const;

    std::mutex site_mutex_;
    std::map<std::string, std::string> urls_;
    std::map<std::string, int> counts_;
    std::vector<std::string> navigations_, page_evals_;
    int page_ = 0;
};

}  // namespace sorvane::testing
