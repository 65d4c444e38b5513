/*
 * Checks the FNV-1a functions against fixed values, and that ContentHash depends on how its input
 * is divided into fields.
 */
#include <gtest/gtest.h>

#include "hash.hpp"

using namespace vxcheck;

namespace {

TEST(Fnv1a64, KnownValues)
{
    EXPECT_EQ(fnv1a_64(""), 0xcbf29ce484222325u);
    EXPECT_EQ(fnv1a_64("a"), 0xaf63dc4c8601ec8cu);
    EXPECT_EQ(fnv1a_64("foobar"), 0x85944171f73967e8u);
}

TEST(Fnv1a128, KnownValues)
{
    EXPECT_EQ(fnv1a_128_hex(""), "6c62272e07bb014262b821756295c58d");
    EXPECT_EQ(fnv1a_128_hex("a"), "d228cb696f1a8caf78912b704e4a8964");
    // Both 64-bit halves begin with a zero digit: always 32 digits.
    EXPECT_EQ(fnv1a_128_hex("193 leading zeros in both halves"),
              "0094c56490386fe70d003c5b3ce8d8d8");
}

TEST(ContentHash, FieldsHashApart)
{
    // Both sides add the bytes "abc" and differ only in where the first field ends.
    EXPECT_NE(ContentHash().add("ab").add("c").hex(), ContentHash().add("a").add("bc").hex());
    // An empty field counts as a field, so adding one changes the hash.
    EXPECT_NE(ContentHash().add("").hex(), ContentHash().hex());
    EXPECT_EQ(ContentHash().add("x").add("y").hex(), ContentHash().add("x").add("y").hex());
    EXPECT_EQ(ContentHash().hex().size(), 32u);
}

} // namespace
