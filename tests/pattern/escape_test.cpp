#include "pattern/escape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EscapeCase {
    std::string marker;
    std::string expected;
};

TEST(EscapePattern, Cases)
{
    const EscapeCase cases[] = {
        {"(a+b)?", "\\(a\\+b\\)\\?"},
        {"a{1}", "a\\{1\\}"},
        {"a.b|c$", "a.b|c$"},  // left with their pattern meaning
        {"?*+[](){}", "\\?\\*\\+\\[\\]\\(\\)\\{\\}"},
        {"^\\d", "^\\d"},  // a backslash is never doubled
        {"\\[", "\\\\["},
        {"", ""},
        {">", ">"},
        {"<分类>", "<分类>"},
        // 0x81 0x5B and 0x81 0x7D are single characters whose second byte looks like [ and }.
        {"\x81[", "\x81["},
        {"[\x81]}", "\\[\x81]\\}"},
        {"\x81}{", "\x81}\\{"},
    };
    for (const EscapeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "marker=\"" << c.marker << "\"");
        EXPECT_EQ(EscapePattern(c.marker), c.expected);
    }
}

TEST(EscapePattern, LeavesTheMarkerAlone)
{
    const std::string marker = "[x]";
    EXPECT_EQ(EscapePattern(marker), "\\[x\\]");
    EXPECT_EQ(marker, "[x]");
}

}  // namespace
