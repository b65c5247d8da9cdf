// Narrow literals must be code page 936 bytes in every build, whatever the source encoding.
#include <gtest/gtest.h>

#include <string_view>

TEST(Charset, NarrowLiteralsAreCodePage936)
{
    constexpr std::string_view latest = "最新添加";
    EXPECT_EQ(latest, std::string_view("\xD7\xEE\xD0\xC2\xCC\xED\xBC\xD3"));
    constexpr std::string_view quoteMarker = "#引号";
    EXPECT_EQ(quoteMarker, std::string_view("#\xD2\xFD\xBA\xC5"));
    EXPECT_EQ(std::string_view("官方网友").size(), 8u);
}
