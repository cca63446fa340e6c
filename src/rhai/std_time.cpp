// Timestamps and sleeping.
#include "rhai/std_packages.h"
#include "rhai/std_support.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace rhai {

namespace {

using namespace stdlib;

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void sleep_seconds(double seconds) {
    if (!(seconds > 0)) return;
    // a wait beyond about three centuries is not a wait a script can mean; it is cut there
    constexpr double kLongest = 1e10;
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(seconds, kLongest)));
}

}  // namespace

void install_time_package(Engine& e) {
    def(e, "timestamp", {}, [](NativeCall&, Args) { return Value::from_timestamp(now_ns()); });
    def_prop(e, "elapsed", P::Timestamp, [](NativeCall&, Args a) {
        return Value::from_float(static_cast<double>(now_ns() - a[0].as_timestamp()) / 1e9);
    });
    def(e, "sleep", {P::Int}, [](NativeCall&, Args a) {
        sleep_seconds(static_cast<double>(a[0].as_int()));
        return Value();
    });
    def(e, "sleep", {P::Float}, [](NativeCall&, Args a) {
        sleep_seconds(a[0].as_float());
        return Value();
    });
}

}  // namespace rhai
