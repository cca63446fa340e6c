#pragma once
// The built interface, carried inside the program.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sorvane::shell {

struct Asset {
    const char* path;  // absolute URL path, "/index.html"
    const unsigned char* data;
    size_t size;
};

const std::vector<Asset>& embedded_assets();
const Asset* find_asset(std::string_view path);
std::string content_type_for(std::string_view path);

}  // namespace sorvane::shell
