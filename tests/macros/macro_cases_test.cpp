// Every case file of tests/macros/cases, each run through the real macro run.
#include "macro_case_driver.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace sorvane::testing {
namespace {

// Gives the file names without their ending. The directory is iterated in no specified order, so
// sorting keeps the test order stable.
std::vector<std::string> case_files() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(source_path("tests/macros/cases")))
        if (e.path().extension() == ".rhai") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class MacroCaseFile : public ::testing::TestWithParam<std::string> {};

// Reports each failed case separately, so one broken case does not hide the others.
TEST_P(MacroCaseFile, AllCasesPass) {
    for (const auto& failure : run_macro_case_file(source_path("tests/macros/cases/" + GetParam() + ".rhai")))
        ADD_FAILURE() << failure;
}

// The file name becomes part of the test name, where GoogleTest accepts only ASCII letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, MacroCaseFile, ::testing::ValuesIn(case_files()),
                         [](const auto& param_info) { return param_info.param; });

}  // namespace
}  // namespace sorvane::testing
