// gzip streams for tests that serve compressed answers, with no compression library: a text in
// stored blocks (exactly as given, byte for byte), and a long run of one byte as back-references
// with the fixed codes (258 bytes in 13 bits: a gigabyte in a few megabytes, as a hostile server
// would send it).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace nettest {

inline std::uint32_t Crc32Update(std::uint32_t crc, std::string_view data)
{
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (unsigned char b : data)
        crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

inline void PutLittleEndian32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += char((value >> (8 * i)) & 0xFF);
}

inline std::string GzipHeader()
{
    return std::string("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10);
}

// The data in stored (uncompressed) deflate blocks.
inline std::string GzipStored(std::string_view data)
{
    std::string out = GzipHeader();
    std::string_view rest = data;
    do {
        const std::size_t length = rest.size() < 65535 ? rest.size() : 65535;
        const bool last = length == rest.size();
        out += char(last ? 1 : 0);  // BFINAL, BTYPE 00, padded to the byte
        out += char(length & 0xFF);
        out += char(length >> 8);
        out += char(~length & 0xFF);
        out += char((~length >> 8) & 0xFF);
        out.append(rest.substr(0, length));
        rest.remove_prefix(length);
    } while (!rest.empty());
    PutLittleEndian32(out, Crc32Update(0, data));
    PutLittleEndian32(out, std::uint32_t(data.size()));
    return out;
}

// `count` (at least 1) bytes `byte` (below 144), in one block with the fixed codes. The trailer's
// check value is computed only when withTrailer: a stream a test expects to be cut off before its
// end need not pay for it.
inline std::string GzipRun(char byte, std::uint64_t count, bool withTrailer = true)
{
    std::string out = GzipHeader();
    std::uint32_t bits = 0;
    int used = 0;
    const auto put = [&](std::uint32_t value, int length) {  // LSB first
        bits |= value << used;
        used += length;
        while (used >= 8) {
            out += char(bits & 0xFF);
            bits >>= 8;
            used -= 8;
        }
    };
    const auto putCode = [&](std::uint32_t code, int length) {  // Huffman codes go MSB first
        std::uint32_t reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((code >> i) & 1) << (length - 1 - i);
        put(reversed, length);
    };
    const std::uint32_t literal = 0x30 + std::uint8_t(byte);  // literals 0..143: 8-bit codes from 0x30
    put(1, 1);                                                // BFINAL
    put(1, 2);                                                // BTYPE 01: fixed codes
    putCode(literal, 8);
    std::uint64_t left = count - 1;
    for (; left >= 258; left -= 258) {
        putCode(0xC5, 8);  // length 258: symbol 285
        putCode(0, 5);     // distance 1
    }
    for (; left > 0; --left)
        putCode(literal, 8);
    putCode(0, 7);  // end of block
    if (used > 0)
        put(0, 8 - used);
    std::uint32_t crc = 0;
    if (withTrailer) {
        const std::string block(1 << 16, byte);
        for (std::uint64_t done = 0; done < count; done += block.size()) {
            const auto size = std::size_t(std::min<std::uint64_t>(block.size(), count - done));
            crc = Crc32Update(crc, std::string_view(block).substr(0, size));
        }
    }
    PutLittleEndian32(out, crc);
    PutLittleEndian32(out, std::uint32_t(count));
    return out;
}

}  // namespace nettest
