// Scaling for the display: table coordinates at a DPI, stored pictures unpacked and resampled.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <new>
#include <vector>

#include "tests/support/allocation_hook.h"
#include "ui/dpi.h"
#include "ui/picture_pixels.h"

namespace {

std::size_t largestRequest = 0;  // the largest allocation since it was last cleared

void RecordLargest(std::size_t size)
{
    largestRequest = std::max(largestRequest, size);
}

TEST(Scale, EdgesRoundToTheNearestPixelHalvesUpwards)
{
    struct Case {
        int value, dpi, scaled;
    };
    for (Case c : {Case{776, 144, 1164}, Case{510, 144, 765}, Case{776, 96, 776}, Case{15, 144, 23}, Case{7, 120, 9},
                   Case{2, 120, 3}, Case{0, 192, 0}, Case{-2, 120, -2}, Case{-8, 120, -10}, Case{-2, 144, -3},
                   Case{-1, 144, -1}, Case{333, 168, 583}}) {
        EXPECT_EQ(ui::ScaleEdge(c.value, c.dpi), c.scaled) << c.value << " at " << c.dpi;
    }
}

TEST(Scale, NeighboursStillMeetAndSpanTheScaledWhole)
{
    // The list's columns, side by side: sizes scaled on their own would leave gaps or overlaps.
    for (int dpi : {96, 120, 144, 168, 192, 240}) {
        int left = 0, total = 0;
        for (int width : {40, 333, 80, 80}) {
            ui::Rect column = ui::ScaleRect({left, 0, width, 10}, dpi);
            EXPECT_EQ(column.x, total) << dpi;
            total += column.width;
            left += width;
        }
        EXPECT_EQ(total, ui::ScaleEdge(533, dpi)) << dpi;
    }
}

std::vector<std::uint8_t> Packed(int width, int height, std::vector<std::uint8_t> runs)
{
    std::vector<std::uint8_t> data = {'J',
                                      'V',
                                      'P',
                                      'X',
                                      std::uint8_t(width),
                                      std::uint8_t(width >> 8),
                                      std::uint8_t(height),
                                      std::uint8_t(height >> 8)};
    for (std::uint8_t byte : runs)
        data.push_back(byte);
    return data;
}

TEST(Pixels, UnpackRunsAndLiterals)
{
    // 3 x 2: a run of four maroon pixels, then two literal ones.
    auto data = Packed(3, 2, {130, 0, 0, 128, 255, 1, 1, 2, 3, 4, 5, 6, 7, 255});
    ui::Pixels pixels = ui::UnpackPixels(data.data(), data.size());
    ASSERT_EQ(pixels.width, 3);
    ASSERT_EQ(pixels.height, 2);
    EXPECT_EQ(pixels.values,
              (std::vector<std::uint32_t>{0xFF800000, 0xFF800000, 0xFF800000, 0xFF800000, 0x04030201, 0xFF070605}));
}

TEST(Pixels, MalformedDataUnpacksToNothing)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
    };
    auto good = Packed(2, 1, {1, 1, 2, 3, 4, 5, 6, 7, 8});
    auto badMagic = good;
    badMagic[0] = 'X';
    for (const Case& c : {Case{"good, cut short", {good.begin(), good.end() - 1}}, Case{"bad magic", badMagic},
                          Case{"no size", Packed(0, 1, {})}, Case{"no pixels", Packed(2, 1, {})},
                          Case{"run past the size", Packed(2, 1, {129, 1, 2, 3, 4})},
                          Case{"literals past the size", Packed(1, 1, {1, 1, 2, 3, 4, 5, 6, 7, 8})},
                          Case{"run without its pixel", Packed(2, 1, {128, 1, 2})}, Case{"header only", {'J', 'V'}}}) {
        EXPECT_TRUE(ui::UnpackPixels(c.data.data(), c.data.size()).Empty()) << c.what;
    }
    EXPECT_FALSE(ui::UnpackPixels(good.data(), good.size()).Empty());
    EXPECT_TRUE(ui::UnpackPixels(nullptr, 0).Empty());
}

std::uint32_t Channel(std::uint32_t pixel, int c)
{
    return (pixel >> (8 * c)) & 0xFF;
}

TEST(Pixels, ResamplingKeepsFlatColoursAndPremultipliedValues)
{
    // Half-transparent grey-blue everywhere stays exactly that at any size.
    ui::Pixels flat{6, 4, std::vector<std::uint32_t>(24, 0x80402010)};
    for (auto [width, height] : {std::pair{5, 3}, std::pair{4, 4}, std::pair{9, 6}}) {
        ui::Pixels out = ui::Resample(flat, width, height);
        ASSERT_EQ(out.values.size(), size_t(width * height));
        for (std::uint32_t p : out.values)
            EXPECT_EQ(p, 0x80402010u);
    }
    // A hard edge shrunk: no channel overshoots, no colour exceeds its alpha.
    ui::Pixels edge{6, 1, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0}};
    ui::Pixels out = ui::Resample(edge, 5, 1);
    ASSERT_EQ(out.values.size(), 5u);
    EXPECT_EQ(out.values.front(), 0xFFFFFFFFu);
    EXPECT_EQ(out.values.back(), 0u);
    for (std::uint32_t p : out.values) {
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(Channel(p, c), Channel(p, 3));
    }
    EXPECT_TRUE(ui::Resample(edge, 0, 1).Empty());
    EXPECT_TRUE(ui::Resample({}, 3, 3).Empty());
}

// What a stored picture or a resampling asks for is bounded by what its input can produce: a
// header announcing the largest size before a single run, or a picture shrunk to one row, never
// makes the unpacker or the resampler reserve tens or hundreds of megabytes.
TEST(Pixels, AllocationsAreBoundedByWhatTheInputCanProduce)
{
    testsupport::SetAllocationHook(&RecordLargest);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> data;
    };
    for (const Case& c : {Case{"largest size, no runs", Packed(4096, 4096, {})},
                          Case{"largest size, one run", Packed(4096, 4096, {255, 1, 2, 3, 4})},
                          Case{"largest size, cut in a literal", Packed(4096, 4096, {127, 1, 2, 3})}}) {
        largestRequest = 0;
        EXPECT_TRUE(ui::UnpackPixels(c.data.data(), c.data.size()).Empty()) << c.what;
        EXPECT_LE(largestRequest, 4096u) << c.what;
    }
    // A whole picture of that width still unpacks: 64 runs of 128 pixels.
    std::vector<std::uint8_t> runs;
    for (int i = 0; i < 64; ++i)
        runs.insert(runs.end(), {254, 9, 9, 9, 9});
    auto wide = Packed(4096, 2, runs);
    EXPECT_EQ(ui::UnpackPixels(wide.data(), wide.size()).values.size(), 4096u * 2);

    // A column of 4096 pixels made a row of 4096: the result is 16 KB.
    ui::Pixels column{1, 4096, std::vector<std::uint32_t>(4096, 0xFF000000)};
    largestRequest = 0;
    ui::Pixels row = ui::Resample(column, 4096, 1);
    ASSERT_EQ(row.values.size(), 4096u);
    EXPECT_EQ(row.values[100], 0xFF000000u);
    EXPECT_LE(largestRequest, std::size_t(1) << 20);
    testsupport::SetAllocationHook(nullptr);
}

}  // namespace
