/*
 * Checks that percent-encoding keeps unreserved ASCII bytes and writes other bytes as uppercase
 * %XX.
 */
#include "text/url.h"

#include <gtest/gtest.h>

TEST(PercentEncode, KeepsOnlyTheUnreservedBytes)
{
    EXPECT_EQ(jv::url::PercentEncode(""), "");
    EXPECT_EQ(jv::url::PercentEncode("aZ09-_.~"), "aZ09-_.~");
    EXPECT_EQ(jv::url::PercentEncode("\xEF\xBF\xBD x/\x01\xFF%"), "%EF%BF%BD%20x%2F%01%FF%25");
}
