/*
 * Checks how Variant builds VARIANT values and how VariantToInt and VariantToText read them back,
 * for booleans, code page 936 text, doubles and empty values.
 */
#include "automation/variant.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

namespace automation = jv::automation;
using automation::Variant;
using automation::VariantToInt;
using automation::VariantToText;

TEST(Variant, BooleansReadAsNumbers)
{
    // True reads as the text "-1", the numeric value of VARIANT_TRUE, not as "true".
    EXPECT_EQ(VariantToText(Variant::Bool(true).Get()), "-1");
    EXPECT_EQ(VariantToText(Variant::Bool(false).Get()), "0");
}

TEST(Variant, TextsCrossAsCodePage936WhateverTheSystemLocale)
{
    // The empty string and the multi-byte strings must all come back byte for byte after the trip
    // through a BSTR.
    const std::string texts[] = {"", "abc", "最新资源", "<工具箱>(101)_认识工具箱$", "箋禰籠"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const Variant value = Variant::Text(text);
        ASSERT_EQ(value.Get().vt, VT_BSTR);
        EXPECT_EQ(VariantToText(value.Get()), text);
    }
    // 最 is U+6700 whatever the ANSI code page of the system.
    const Variant wide = Variant::Text("最");
    ASSERT_EQ(SysStringLen(wide.Get().bstrVal), 1u);
    EXPECT_EQ(wide.Get().bstrVal[0], L'\x6700');
}

TEST(Variant, NumbersTruncateTowardZeroAndClip)
{
    struct Case {
        double value;
        int expected;
    };
    // The fraction is dropped toward zero, so -2.9 gives -2, and values beyond the int range stop
    // at INT_MAX or INT_MIN.
    const Case cases[] = {{2.9, 2}, {-2.9, -2}, {0, 0}, {1e12, INT_MAX}, {-1e12, INT_MIN}};
    for (const Case& c : cases) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_R8;
        v.dblVal = c.value;
        EXPECT_EQ(VariantToInt(v), c.expected) << c.value;
    }
    EXPECT_EQ(VariantToInt(Variant::Text("12").Get()), 12);
    // Text that does not parse as a number reads as 0, and so does a default-constructed Variant,
    // which also reads as empty text.
    EXPECT_EQ(VariantToInt(Variant::Text("x").Get()), 0);
    EXPECT_EQ(VariantToInt(Variant().Get()), 0);
    EXPECT_EQ(VariantToText(Variant().Get()), "");
}

}  // namespace
