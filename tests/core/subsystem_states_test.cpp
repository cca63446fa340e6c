// The subsystems' states held by the App: one per type, read back by type,
// the last added ended first.
#include "core/subsystem_states.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvane {
namespace {

struct Ends {
    std::vector<std::string>* log;
    std::string name;
    ~Ends() { log->push_back(name); }
};
struct First : Ends {};
struct Second : Ends {};

TEST(SubsystemStates, OnePerTypeReadBackByTypeEndedInReverse) {
    std::vector<std::string> ended;
    {
        SubsystemStates states;
        First& first = states.add(std::make_unique<First>(First{{&ended, "first"}}));
        states.add(std::make_unique<Second>(Second{{&ended, "second"}}));
        EXPECT_EQ(&states.get<First>(), &first);
        EXPECT_EQ(states.get<Second>().name, "second");
        EXPECT_THROW(states.add(std::make_unique<First>(First{{&ended, "again"}})), std::logic_error);
        EXPECT_THROW(states.get<int>(), std::logic_error);
        ended.clear();  // the refused one and the temporaries
    }
    EXPECT_EQ(ended, (std::vector<std::string>{"second", "first"}));
}

}  // namespace
}  // namespace sorvane
