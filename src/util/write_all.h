#pragma once
// Writing a whole buffer to a file descriptor, repeating interrupted writes.
#include <cerrno>
#include <string_view>
#include <unistd.h>

namespace sorvane {

// False with errno set when a write failed.
inline bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace sorvane
