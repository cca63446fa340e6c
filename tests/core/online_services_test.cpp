// The on-line addresses: what the automation overrides accept, and what a
// refused value leaves behind.
#include "core/online_services.h"
#include "util/http_client.h"

#include <gtest/gtest.h>

namespace sorvane {
namespace {

TEST(OnlineServicesTest, OverridesAcceptOnlyHttpsOriginsOrPlainHttpToLoopback) {
    // One row sets both overrides. dem is a comma-separated pair, update a single address; the
    // want members hold what must be in the struct afterwards.
    struct Case {
        const char* dem;
        const char* update;
        std::array<std::string, 2> want_dem;
        std::string want_update;
    } cases[] = {
        {"http://127.0.0.1:8080,http://127.0.0.1:9090", "http://127.0.0.1:7070", {"http://127.0.0.1:8080", "http://127.0.0.1:9090"}, "http://127.0.0.1:7070"},
        {",https://Tiles.Example.org", "https://updates.example.org/", {"", "https://tiles.example.org"}, "https://updates.example.org"},
        {"http://example.org,https://b.example", "http://localhost:1", {"keep1", "keep2"}, "keep"},
        {"https://a.example,https://b.example,https://c.example", "ftp://x", {"keep1", "keep2"}, "keep"},
        {"https://user@a.example,", "https://a.example/SRVN", {"keep1", "keep2"}, "keep"},
        {"https://a.example:99999,", "https://a.example:443", {"keep1", "keep2"}, "https://a.example:443"},
    };
    for (const auto& c : cases) {
        OnlineServices s;
        s.dem_origins = {"keep1", "keep2"};
        s.update_base = "keep";
        apply_online_overrides(s, c.dem, c.update);
        EXPECT_EQ(s.dem_origins, c.want_dem) << c.dem;
        EXPECT_EQ(s.update_base, c.want_update) << c.update;
    }
    OnlineServices untouched;
    untouched.update_base = "keep";
    // Null stands for an override that was not given and leaves the field as it was.
    apply_online_overrides(untouched, nullptr, nullptr);
    EXPECT_EQ(untouched.update_base, "keep");
}

TEST(OnlineServicesTest, BuildDefaultsHaveNoInventedServers) {
    OnlineServices s = default_online_services();
    // An empty origin or base means that no server is set by default.
    EXPECT_EQ(s.dem_origins[0], "");
    EXPECT_EQ(s.dem_origins[1], "https://s3.amazonaws.com");
    EXPECT_EQ(s.update_base, "");
    EXPECT_FALSE(s.installer_launcher);
}

TEST(HttpClientTest, OnlyHttpsOrLoopbackAddressesAreAllowed) {
    EXPECT_TRUE(http::url_allowed("https://example.org/a"));
    EXPECT_TRUE(http::url_allowed("http://127.0.0.1:5/x"));
    EXPECT_FALSE(http::url_allowed("http://example.org/a"));
    EXPECT_FALSE(http::url_allowed("file:///etc/passwd"));
    // The host only begins with the loopback address, so a prefix comparison would wrongly let it
    // through.
    EXPECT_FALSE(http::url_allowed("http://127.0.0.1.example.org/"));
    http::Client client(http::ClientOptions{"UA", std::chrono::seconds(1), 0, {}});
    std::string body;
    // The client applies the address rule itself: a refused address comes back as NoAnswer with a
    // cause text, not as an exception.
    auto out = client.get_body("file:///etc/passwd", 100, "zu groß", body);
    EXPECT_EQ(out.kind, http::Outcome::Kind::NoAnswer);
    EXPECT_EQ(out.cause, "Nur HTTPS-Adressen sind erlaubt");
}

}  // namespace
}  // namespace sorvane
