// Object maps against std::map as the model: the same entries in the same byte order after any mix of
// additions, replacements and removals, through the switch to a tree for large maps, and with key tables
// shared between maps that then change apart.
#include "rhai/value.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using rhai::Map;
using rhai::MapKeys;
using rhai::Value;
using Model = std::map<std::string, int64_t>;

std::string listing(const Map& m) {
    std::string out;
    for (const auto& [k, v] : m) out += k + "=" + std::to_string(v.as_int()) + ";";
    return out;
}
std::string listing(const Model& m) {
    std::string out;
    for (const auto& [k, v] : m) out += k + "=" + std::to_string(v) + ";";
    return out;
}
// Every entry found by its key, and the backward walk the reverse of the forward one.
void expect_same(const Map& m, const Model& model) {
    ASSERT_EQ(m.size(), model.size());
    ASSERT_EQ(listing(m), listing(model));
    for (const auto& [k, v] : model) {
        auto it = m.find(k);
        ASSERT_NE(it, m.end()) << k;
        EXPECT_EQ(it->second.as_int(), v);
    }
    EXPECT_EQ(m.find("\x7f-absent"), m.end());
    if (!model.empty()) {
        auto it = m.end();
        --it;
        EXPECT_EQ(it->first, model.rbegin()->first);
    }
}

// Keys with shared prefixes, an empty key, long keys (past the short-string room) and non-ASCII bytes, whose
// byte order puts them after every ASCII key.
std::string key_of(std::mt19937& rng, int range) {
    static const std::vector<std::string> stems = {"", "a", "ab", "abc", "Z", "gc_code", "ä", "é", "日本",
                                                   "long_key_of_more_than_sixteen_bytes_"};
    const std::string& stem = stems[rng() % stems.size()];
    return stem + std::to_string(rng() % static_cast<unsigned>(range));
}

TEST(ObjectMap, RandomChangesMatchTheModel) {
    struct Round {
        const char* name;
        int keys;        // distinct keys drawn from
        int operations;
        bool ordered;    // additions in byte order (appending at the end) rather than anywhere
    };
    const Round rounds[] = {
        {"small, anywhere", 8, 400, false},
        {"around the tree switch", 140, 3000, false},
        {"large, anywhere", 2000, 20000, false},
        {"large, in order", 3000, 6000, true},
    };
    for (const auto& r : rounds) {
        SCOPED_TRACE(r.name);
        std::mt19937 rng(12345);
        Map m;
        Model model;
        std::vector<std::pair<Map, Model>> snapshots;
        int64_t counter = 0;
        for (int i = 0; i < r.operations; ++i) {
            std::string key = key_of(rng, r.keys);
            if (r.ordered) key = std::string(8 - std::min<size_t>(8, std::to_string(i).size()), '0') + std::to_string(i);
            const unsigned op = r.ordered && i < r.operations / 2 ? 0 : rng() % 6;
            ++counter;
            switch (op) {
            case 0: m[key] = Value::from_int(counter), model[key] = counter; break;
            case 1: m.emplace(key, Value::from_int(counter)), model.emplace(key, counter); break;
            case 2: m.insert_or_assign(key, Value::from_int(counter)), model.insert_or_assign(key, counter); break;
            case 3: EXPECT_EQ(m.erase(key), model.erase(key)); break;
            case 4:
                if (!model.empty()) {  // erase through an iterator: the one answered shows the next entry
                    auto mit = model.begin();
                    std::advance(mit, static_cast<long>(rng() % model.size()));
                    auto it = m.find(mit->first);
                    auto next = m.erase(it);
                    mit = model.erase(mit);
                    if (mit == model.end()) EXPECT_EQ(next, m.end());
                    else EXPECT_EQ(next->first, mit->first);
                }
                break;
            case 5:
                if (rng() % 50 == 0) snapshots.emplace_back(m, model);  // copies share the key table
                break;
            }
            if (i % 97 == 0) expect_same(m, model);
        }
        expect_same(m, model);
        for (const auto& [copy, at_copy] : snapshots) expect_same(copy, at_copy);
    }
}

TEST(ObjectMap, BuildingOrEmptyingOneKeyAtATimeStaysFast) {
    // 100,000 keys added out of order and removed from the front: quadratic moving would take minutes.
    Map m;
    for (int i = 0; i < 100000; ++i) m[std::to_string((i * 7919) % 100000)] = Value::from_int(i);
    EXPECT_EQ(m.size(), 100000u);
    for (int i = 0; i < 100000; ++i) ASSERT_EQ(m.erase(std::to_string(i)), 1u);
    EXPECT_TRUE(m.empty());
}

TEST(ObjectMap, MapsFromOneKeyTableChangeApart) {
    MapKeys keys({"a", "b", "c"});
    Map first(keys), second(keys);
    for (size_t i = 0; i < 3; ++i) first.value_at(i) = Value::from_int(static_cast<int64_t>(i + 1));
    second.value_at(1) = Value::from_int(20);
    EXPECT_EQ(listing(first), "a=1;b=2;c=3;");
    EXPECT_EQ(first.key_at(2), "c");
    EXPECT_TRUE(second.find("a")->second.is_unit());

    first["d"] = Value::from_int(4);  // a key of its own: the others keep theirs
    second.erase("a");
    Map third(keys);
    third.value_at(0) = Value::from_int(0), third.value_at(1) = Value::from_int(0), third.value_at(2) = Value::from_int(0);
    EXPECT_EQ(listing(first), "a=1;b=2;c=3;d=4;");
    EXPECT_EQ(second.size(), 2u);
    EXPECT_EQ(second.find("b")->second.as_int(), 20);
    EXPECT_EQ(listing(third), "a=0;b=0;c=0;");
    EXPECT_EQ(keys.size(), 3u);

    MapKeys taken = first.key_table();  // a map's own table serves further maps
    first.erase("a");
    Map fourth(taken);
    EXPECT_EQ(fourth.size(), 4u);
    EXPECT_EQ(fourth.key_at(0), "a");
    EXPECT_EQ(listing(first), "b=2;c=3;d=4;");
}

TEST(ObjectMap, CopyOnWriteThroughValues) {
    MapKeys keys({"name", "size"});
    Map m(keys);
    m.value_at(0) = Value::from_string("x");
    m.value_at(1) = Value::from_int(1);
    Value original = Value::from_map(std::move(m));
    Value copy = original;
    copy.map_mut()["size"] = Value::from_int(2);
    copy.map_mut()["új"] = Value::from_int(3);
    Value third = original;
    third.map_mut().erase("name");
    EXPECT_EQ(rhai::to_debug(original), "#{\"name\": \"x\", \"size\": 1}");
    EXPECT_EQ(rhai::to_debug(copy), "#{\"name\": \"x\", \"size\": 2, \"új\": 3}");
    EXPECT_EQ(rhai::to_debug(third), "#{\"size\": 1}");
    EXPECT_EQ(rhai::values_equal(original, Value::from_map(Map{{"size", Value::from_int(1)}, {"name", Value::from_string("x")}})),
              rhai::Cmp::True);
}

}  // namespace
