// Unpacks arbitrary bytes as a stored picture and resamples what unpacks: nothing may read outside
// the data, and a picture either unpacks whole at its header's size or not at all.
// Input: two bytes choosing the resampled size (1 to 64 each way), then the stored picture.
#include <cstdint>
#include <cstdlib>

#include "ui/picture_pixels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int width = data[0] % 64 + 1, height = data[1] % 64 + 1;
    const ui::Pixels pixels = ui::UnpackPixels(data + 2, size - 2);
    if (pixels.Empty())
        return 0;
    int headerWidth = 0, headerHeight = 0;
    if (!ui::PictureSize(data + 2, size - 2, headerWidth, headerHeight) || pixels.width != headerWidth ||
        pixels.height != headerHeight || pixels.values.size() != std::size_t(headerWidth) * std::size_t(headerHeight))
        std::abort();
    const ui::Pixels scaled = ui::Resample(pixels, width, height);
    if (scaled.values.size() != std::size_t(width) * std::size_t(height))
        std::abort();
    // Premultiplied pixels (no colour above its alpha), as the packer stores them, stay so.
    const auto premultiplied = [](const ui::Pixels& picture) {
        for (std::uint32_t p : picture.values) {
            for (int c = 0; c < 3; ++c) {
                if (((p >> (8 * c)) & 0xFF) > (p >> 24))
                    return false;
            }
        }
        return true;
    };
    if (premultiplied(pixels) && !premultiplied(scaled))
        std::abort();
    return 0;
}
