/*
 * Checks that a file counts as held open while a lease on it lives, whichever path leads to it.
 * Leases end by release or by going out of scope, and a second lease keeps the file held after the
 * first is gone.
 */
#include "db/open_connections.h"

#include "db_test_support.h"

#include <gtest/gtest.h>

namespace sorvane::db {
namespace {

using namespace sorvane::db::test;

TEST(OpenConnections, LeaseFollowsTheFileNotItsSpelling) {
    TempDir dir;
    make_collection(dir / "a.db");
    fs::create_directory(dir / "sub");
    fs::create_symlink(dir / "a.db", dir / "link.db");
    {
        auto held = open_registered_collection(dir / "sub" / ".." / "a.db");
        EXPECT_TRUE(is_collection_held_open(dir / "a.db"));
        EXPECT_TRUE(is_collection_held_open(dir / "link.db"));
        fs::rename(dir / "a.db", dir / "b.db");
        EXPECT_TRUE(is_collection_held_open(dir / "b.db")) << "a rename keeps the file";

        // The moved-to lease now carries the hold, and releasing it ends the hold although held is
        // still in scope.
        auto moved = std::move(held.lease);
        EXPECT_TRUE(is_collection_held_open(dir / "b.db"));
        moved.release();
        EXPECT_FALSE(is_collection_held_open(dir / "b.db"));
    }
    EXPECT_FALSE(is_collection_held_open(dir / "missing.db"));
}

TEST(OpenConnections, TwoLeasesOnOneFile) {
    TempDir dir;
    make_collection(dir / "a.db");
    auto first = hold_open_collection(dir / "a.db");
    {
        auto second = hold_open_collection(dir / "a.db");
        first.release();
        EXPECT_TRUE(is_collection_held_open(dir / "a.db"));
    }
    EXPECT_FALSE(is_collection_held_open(dir / "a.db"));
}

}  // namespace
}  // namespace sorvane::db
