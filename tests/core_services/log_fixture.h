#pragma once
// A fresh application whose error log runs on clocks the test moves by hand.
#include "core/error_log.h"
#include "core/error_log_testing.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace sorvane::testing {

class ErrorLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_error_log_clocks({[this] { return mono_; }, [this] { return wall_; }});
        t_.ok("clear_error_log");  // no repeat memory from earlier tests
    }
    void TearDown() override { set_error_log_clocks({}); }

    void advance(std::chrono::milliseconds ms) { mono_ += ms; }

    std::filesystem::path log_file() const { return t_.data_dir() / "error.log"; }

    std::string log_text() const {
        std::ifstream in(log_file(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    std::vector<std::string> log_lines() const {
        std::vector<std::string> lines;
        std::istringstream in(log_text());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    // Entries start with a header line; every other line is indented.
    size_t entry_count() const {
        size_t n = 0;
        for (const auto& line : log_lines())
            if (!line.starts_with("  ")) ++n;
        return n;
    }

    TestApp t_;
    std::chrono::steady_clock::time_point mono_{std::chrono::hours(1000)};
    // 2026-03-01T14:05:09.042Z
    std::chrono::system_clock::time_point wall_{std::chrono::milliseconds(1772373909042)};
};

}  // namespace sorvane::testing
