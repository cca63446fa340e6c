#pragma once
// SHA-256 through OpenSSL's libcrypto, fed piece by piece.
#include <memory>
#include <string>
#include <string_view>

namespace sorvane {

class Sha256 {
public:
    Sha256();  // throws std::runtime_error when libcrypto cannot start a digest
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    void update(std::string_view data);
    std::string hex();  // lower-case hex of the digest; ends the computation

private:
    void* ctx_;
};

}  // namespace sorvane
