// Pictures as the program stores them: decoded pixels, run-length packed by
// assets/pack_pictures.py, and their scaling between the stored display scales. Portable: no
// Windows types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ui {

// 32-bit pixels, top row first, each B, G, R, A from the lowest byte up, colours premultiplied by
// alpha (the layout of a 32-bit DIB that AlphaBlend takes).
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> values;
    bool Empty() const { return values.empty(); }
};

// The width and height a stored picture's header gives; false when the data is not such a picture
// or its size is out of range.
bool PictureSize(const std::uint8_t* data, std::size_t size, int& width, int& height);

// The pixels of a stored picture: "JVPX", width and height (16 bits, little-endian), then runs.
// Empty when the data is not such a picture, is cut short or runs past its size.
Pixels UnpackPixels(const std::uint8_t* data, std::size_t size);

// The picture at width x height, filtered for quality (a Mitchell-Netravali cubic widened to the
// scale when shrinking, so every source pixel counts). Empty for an empty picture or size.
Pixels Resample(const Pixels& source, int width, int height);

}  // namespace ui
