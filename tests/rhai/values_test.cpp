// Values only a host (or a library package) creates: blobs, timestamps, iterators; and the shared
// reference-counted containers under copy-on-write.
#include "rhai/rhai.h"

#include <gtest/gtest.h>

namespace {

using rhai::NativeCall;
using rhai::ParamType;
using rhai::Value;
using Args = std::span<Value>;

struct HostValues : ::testing::Test {
    rhai::Engine engine;
    HostValues() {
        engine.register_fn("blob_ab", {}, [](NativeCall&, Args) { return Value::from_blob({0x41, 0x42}); });
        engine.register_fn("at", {ParamType::Int}, [](NativeCall&, Args a) {
            return Value::from_timestamp(a[0].as_int() * 1'000'000'000);
        });
    }
    std::string run(const std::string& script) {
        auto r = engine.eval(script);
        return r.ok() ? rhai::to_debug(r.value()) : "ERR " + r.error().text();
    }
};

struct ScriptCase {
    const char* script;
    const char* expected;  // debug form of the result, or "ERR " and the error text
};

TEST_F(HostValues, BlobsDisplayAsHexAndIndexAsBytes) {
    const ScriptCase cases[] = {
        {"blob_ab()", "[4142]"},
        {"type_of(blob_ab())", "\"blob\""},
        {"let b = blob_ab(); b[0] + b[-1]", "131"},
        {"let b = blob_ab(); b[1] = 0x143; b", "[4143]"},
        {"let s = 0; for x in blob_ab() { s += x; } s", "131"},
        {"`${blob_ab()}`", "\"[4142]\""},
        {"\"x\" + blob_ab()", "\"xAB\""},
        {"blob_ab() + \"x\"", "\"ABx\""},
        {"blob_ab() + blob_ab()", "[41424142]"},
        {"blob_ab() == blob_ab()", "true"},
        {"let b = blob_ab(); b[2]", "ERR Array index 2 out of bounds: only 2 elements in array (line 1, position 22)"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.script), c.expected) << c.script;
}

TEST_F(HostValues, TimestampsCompareAndShift) {
    const ScriptCase cases[] = {
        {"at(5)", "<timestamp>"},
        {"type_of(at(5))", "\"timestamp\""},
        {"at(7) - at(5)", "2.0"},
        {"(at(5) + 2) == at(7)", "true"},
        {"(at(5) - 1.5) < at(4)", "true"},
        {"at(1) > at(2)", "false"},
        {"at(1) + 1e300", "ERR Timestamp overflow when adding 1e300 second(s)"},
    };
    for (const auto& c : cases) EXPECT_EQ(run(c.script), c.expected) << c.script;
}

TEST(ValueForms, TextFormsOfHostBuiltValues) {
    EXPECT_EQ(rhai::to_display(Value::from_range(1, 5, false)), "1..5");
    EXPECT_EQ(rhai::to_display(Value::from_range(-1, 5, true)), "-1..=5");
    EXPECT_EQ(rhai::to_display(Value()), "");
    EXPECT_EQ(rhai::to_debug(Value()), "()");
    EXPECT_EQ(rhai::to_debug(Value::from_string("a\"b\\c\n")), "\"a\\\"b\\\\c\\n\"");
    EXPECT_EQ(rhai::to_debug(Value::from_char(U'é')), "é");
    EXPECT_EQ(rhai::float_display(1e-14), "1e-14");
    EXPECT_EQ(rhai::float_display(2.5e-13), "0.00000000000025");
    EXPECT_EQ(rhai::float_debug(0.00012), "0.00012");
    EXPECT_EQ(rhai::float_debug(1.5e-7), "1.5e-7");
}

TEST(ValueForms, ContainersAreSharedUntilChanged) {
    Value a = Value::from_array({Value::from_int(1)});
    Value b = a;
    EXPECT_EQ(a.object(), b.object());
    b.array_mut().push_back(Value::from_int(2));
    EXPECT_NE(a.object(), b.object());
    EXPECT_EQ(a.as_array().size(), 1u);
    EXPECT_EQ(b.as_array().size(), 2u);
    Value s = Value::from_string("x");
    Value t = s;
    t.string_mut() += "y";
    EXPECT_EQ(s.as_string(), "x");
    EXPECT_EQ(t.as_string(), "xy");
    t.set_tag(7);
    Value u = t;
    EXPECT_EQ(u.tag(), 7);
}

// A string keeps its text either in its own block (made from bytes read elsewhere) or in a std::string (made
// from one). Both forms read the same, survive being changed in place or through a shared copy, and keep
// every byte, NULs and bytes past the short-string size included.
TEST(ValueForms, StringsReadAndChangeAlikeInBothForms) {
    const std::string texts[] = {"", "x", std::string("a\0b", 3), std::string(15, 'k'), std::string(16, 'l'),
                                 "Gr\xC3\xBC\xC3\x9F" "e " + std::string(3000, 'w')};
    for (const std::string& text : texts) {
        for (bool in_block : {true, false}) {
            const Value original = in_block ? Value::from_string(std::string_view(text)) : Value::from_string(text);
            EXPECT_EQ(original.as_string(), text);
            EXPECT_EQ(rhai::to_display(original), text);
            Value shared = original;
            shared.string_mut() += "!";  // shared: changes a copy
            EXPECT_EQ(original.as_string(), text);
            EXPECT_EQ(shared.as_string(), text + "!");
            Value alone = Value::from_string(std::string_view(text));
            const rhai::Object* object = alone.object();
            alone.string_mut().insert(0, "<");  // held once: changes in place, the object stays
            alone.string_mut() += ">";
            EXPECT_EQ(alone.object(), object);
            EXPECT_EQ(alone.as_string(), "<" + text + ">");
            EXPECT_EQ(rhai::values_equal(Value::from_string(text), Value::from_string(std::string_view(text))),
                      rhai::Cmp::True);
        }
    }
}

// A map built with room behaves as any other through growth past the room, erasing, copying, moving, swapping
// and assignment; a copy changes apart from the original.
TEST(ValueForms, MapsBuiltWithRoomBehaveAsPlainMaps) {
    auto keys = [](const rhai::Map& m) {
        std::string out;
        for (const auto& [k, v] : m) out += k + "=" + std::to_string(v.as_int()) + ";";
        return out;
    };
    rhai::Map m = rhai::map_with_room(3);
    for (const char* k : {"c", "a", "b", "e", "d"}) m.emplace(k, Value::from_int(k[0]));  // two past the room
    EXPECT_EQ(keys(m), "a=97;b=98;c=99;d=100;e=101;");
    m.erase("a");
    m.erase("e");
    m.emplace("f", Value::from_int(1));
    EXPECT_EQ(keys(m), "b=98;c=99;d=100;f=1;");

    rhai::Map copy = m;
    rhai::Map roomy_copy = m;
    m["b"] = Value::from_int(2);
    EXPECT_EQ(keys(copy), "b=98;c=99;d=100;f=1;");
    EXPECT_EQ(keys(roomy_copy), keys(copy));

    rhai::Map plain;
    plain.emplace("z", Value::from_int(26));
    std::swap(plain, roomy_copy);
    EXPECT_EQ(keys(plain), "b=98;c=99;d=100;f=1;");
    EXPECT_EQ(keys(roomy_copy), "z=26;");
    roomy_copy = plain;  // the target keeps its own storage
    plain.clear();
    EXPECT_EQ(keys(roomy_copy), "b=98;c=99;d=100;f=1;");

    Value shared = Value::from_map(std::move(m));
    Value other = shared;
    other.map_mut().erase("c");  // copy on write through a copy made with room
    EXPECT_EQ(keys(shared.as_map()), "b=2;c=99;d=100;f=1;");
    EXPECT_EQ(keys(other.as_map()), "b=2;d=100;f=1;");
    shared = Value();  // the original's block goes; the copy keeps working
    other.map_mut().emplace("g", Value::from_int(7));
    EXPECT_EQ(keys(other.as_map()), "b=2;d=100;f=1;g=7;");
}

TEST(ValueForms, EqualityAcrossTypes) {
    using rhai::Cmp;
    EXPECT_EQ(rhai::values_equal(Value::from_int(1), Value::from_float(1.0)), Cmp::True);
    EXPECT_EQ(rhai::values_equal(Value::from_int(1), Value::from_string("1")), Cmp::False);
    EXPECT_EQ(rhai::values_equal(Value::from_char('a'), Value::from_string("a")), Cmp::True);
    EXPECT_FALSE(rhai::values_identical(Value::from_int(1), Value::from_float(1.0)));
    EXPECT_TRUE(rhai::float_eq(0.1 + 0.2, 0.3));
    EXPECT_FALSE(rhai::float_gt(1e-16, 0.0));
}

}  // namespace
