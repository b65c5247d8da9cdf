#include "ui/picture_pixels.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

constexpr std::uint8_t kMagic[4] = {'J', 'V', 'P', 'X'};
constexpr int kLargestSide = 4096;
constexpr std::size_t kLongestRun = 255 - 126;  // pixels of one repeat run

// Mitchell-Netravali with B = C = 1/3: sharp edges with little ringing.
double Mitchell(double x)
{
    x = std::fabs(x);
    constexpr double b = 1.0 / 3, c = 1.0 / 3;
    if (x < 1)
        return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x + (6 - 2 * b)) / 6;
    if (x < 2)
        return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x + (8 * b + 24 * c)) / 6;
    return 0;
}

// For each target position along one axis: the first source index and the weights from there.
struct Taps {
    std::vector<int> first;
    std::vector<std::vector<double>> weights;
};

Taps TapsFor(int from, int to)
{
    Taps taps;
    double scale = double(to) / from;
    double widen = scale < 1 ? 1 / scale : 1;  // shrinking: the filter covers every source pixel
    double radius = 2 * widen;
    for (int i = 0; i < to; ++i) {
        double centre = (i + 0.5) / scale - 0.5;
        int first = std::max(0, int(std::ceil(centre - radius)));
        int last = std::min(from - 1, int(std::floor(centre + radius)));
        std::vector<double> weights;
        double total = 0;
        for (int s = first; s <= last; ++s) {
            double weight = Mitchell((s - centre) / widen);
            weights.push_back(weight);
            total += weight;
        }
        if (total != 0) {
            for (double& weight : weights)
                weight /= total;
        }
        taps.first.push_back(first);
        taps.weights.push_back(std::move(weights));
    }
    return taps;
}

}  // namespace

bool PictureSize(const std::uint8_t* data, std::size_t size, int& width, int& height)
{
    if (!data || size < 8 || !std::equal(kMagic, kMagic + 4, data))
        return false;
    width = data[4] | (data[5] << 8);
    height = data[6] | (data[7] << 8);
    return width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide;
}

Pixels UnpackPixels(const std::uint8_t* data, std::size_t size)
{
    Pixels pixels;
    int width = 0, height = 0;
    if (!PictureSize(data, size, width, height))
        return pixels;
    const std::size_t count = std::size_t(width) * std::size_t(height);
    // The most pixels the runs can give: a run of 5 bytes gives up to 129. A header promising more
    // is refused before anything is reserved for it.
    if (count > (size - 8 + 4) / 5 * kLongestRun)
        return pixels;
    std::vector<std::uint32_t> values;
    values.reserve(count);
    auto pixelAt = [data](std::size_t at) {
        return std::uint32_t(data[at]) | (std::uint32_t(data[at + 1]) << 8) | (std::uint32_t(data[at + 2]) << 16) |
               (std::uint32_t(data[at + 3]) << 24);
    };
    std::size_t at = 8;
    while (values.size() < count) {
        if (at >= size)
            return pixels;
        std::uint8_t control = data[at++];
        if (control < 128) {
            std::size_t literal = std::size_t(control) + 1;
            if (size - at < literal * 4 || count - values.size() < literal)
                return pixels;
            for (std::size_t i = 0; i < literal; ++i, at += 4)
                values.push_back(pixelAt(at));
        } else {
            std::size_t repeat = std::size_t(control) - 126;
            if (size - at < 4 || count - values.size() < repeat)
                return pixels;
            values.insert(values.end(), repeat, pixelAt(at));
            at += 4;
        }
    }
    pixels.width = width;
    pixels.height = height;
    pixels.values = std::move(values);
    return pixels;
}

Pixels Resample(const Pixels& source, int width, int height)
{
    Pixels result;
    if (source.Empty() || width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide)
        return result;
    if (width == source.width && height == source.height)
        return source;
    const Taps across = TapsFor(source.width, width), down = TapsFor(source.height, height);
    // Each target row from the source rows under its filter, each of those filtered across first
    // into four channels of doubles per pixel: only one such row is kept at a time, so the memory
    // needed is a row's, whatever the two sizes (a whole source filtered across could take
    // hundreds of megabytes).
    std::vector<double> filtered(std::size_t(width) * 4), sums(std::size_t(width) * 4);
    const auto filterAcross = [&](int y) {
        std::fill(filtered.begin(), filtered.end(), 0.0);
        for (int x = 0; x < width; ++x) {
            double* out = &filtered[std::size_t(x) * 4];
            const auto& weights = across.weights[std::size_t(x)];
            for (std::size_t t = 0; t < weights.size(); ++t) {
                std::uint32_t p = source.values[std::size_t(y) * std::size_t(source.width) +
                                                std::size_t(across.first[std::size_t(x)]) + t];
                for (int c = 0; c < 4; ++c)
                    out[c] += weights[t] * double((p >> (8 * c)) & 0xFF);
            }
        }
    };
    result.width = width;
    result.height = height;
    result.values.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0.0);
        const auto& weights = down.weights[std::size_t(y)];
        for (std::size_t t = 0; t < weights.size(); ++t) {
            filterAcross(down.first[std::size_t(y)] + int(t));
            for (std::size_t i = 0; i < sums.size(); ++i)
                sums[i] += weights[t] * filtered[i];
        }
        for (int x = 0; x < width; ++x) {
            const double* sum = &sums[std::size_t(x) * 4];
            // Premultiplied: no colour may exceed the alpha it was multiplied by.
            int alpha = std::clamp(int(std::lround(sum[3])), 0, 255);
            std::uint32_t value = std::uint32_t(alpha) << 24;
            for (int c = 0; c < 3; ++c)
                value |= std::uint32_t(std::clamp(int(std::lround(sum[c])), 0, alpha)) << (8 * c);
            result.values[std::size_t(y) * std::size_t(width) + std::size_t(x)] = value;
        }
    }
    return result;
}

}  // namespace ui
