#pragma once
#include <string>

namespace sorvane::shell {

// The page-side script of the interface's views: window.__SORVANE__ (invoke,
// listen, emit, plugin), the link opener and the native alert/confirm. The
// invoke key is built into it and must accompany every message.
std::string bridge_script(const std::string& invoke_key);

inline constexpr const char* kMessageHandlerName = "sorvane";

}  // namespace sorvane::shell
