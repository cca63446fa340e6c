#pragma once
// A test application whose update server is a FakeHttpServer, and a launcher
// that records what it was asked to start.
#include "testkit/fake_http_server.h"
#include "testkit/testkit.h"

#include <gtest/gtest.h>

#include <mutex>

namespace sorvane::update::test {

using sorvane::testing::FakeHttpServer;
using sorvane::testing::FakeResponse;

class RecordingLauncher : public InstallerLauncher {
public:
    std::string expected_sha256() override { return digest; }
    void launch(const std::filesystem::path& installer, const std::vector<std::string>& arguments) override;

    std::string digest;
    std::string refuse;  // non-empty: the start fails with this text
    std::mutex mutex;
    std::vector<std::filesystem::path> launched;
    std::vector<std::vector<std::string>> args;
    std::vector<std::string> bytes_at_launch;
};

std::string sha256_hex(const std::string& data);
FakeResponse body_response(std::string body);

class UpdateTest : public ::testing::Test {
protected:
    void SetUp() override { t.app().online().update_base = server.origin(); }

    FakeHttpServer server;
    sorvane::testing::TestApp t;
};

}  // namespace sorvane::update::test
