// The core lies below every subsystem: it hosts the command table and the App,
// and knows none of the subsystems that add commands or states to them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

TEST(CoreLayer, IncludesOnlyItselfTheHelpersAndTheDatabase) {
    const char* source = std::getenv("SORVANE_SOURCE_DIR");
    const fs::path core = fs::path(source ? source : ".") / "src" / "core";
    ASSERT_TRUE(fs::is_directory(core)) << core;
    const std::regex include(R"re(^\s*#\s*include\s*"([^/"]+)/)re");
    int files = 0;
    for (const auto& entry : fs::directory_iterator(core)) {
        if (entry.path().extension() != ".h" && entry.path().extension() != ".cpp") continue;
        ++files;
        std::ifstream in(entry.path());
        int line_no = 0;
        for (std::string line; std::getline(in, line);) {
            ++line_no;
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string folder = m[1];
            EXPECT_TRUE(folder == "core" || folder == "util" || folder == "db")
                << entry.path().filename().string() << ":" << line_no << " includes " << line;
        }
    }
    EXPECT_GT(files, 10);
}
