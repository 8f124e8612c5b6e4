/*
 * Paints a cover pixel by pixel into an RGB buffer and packs it as a PNG. The seed alone decides
 * the hue and the shape, so the same seed draws the same picture. encodePng knows nothing of
 * covers: it takes any buffer of width × height × 3 bytes, compresses it with zlib and wraps it in
 * the format's chunks.
 */
#include "cover_art.h"

#include <zlib.h>

#include <cmath>
#include <stdexcept>

namespace sb {

namespace {

struct Rgb {
    unsigned char r, g, b;
};

// Hue in [0, 360), saturation and value in [0, 1].
Rgb fromHsv(double h, double s, double v)
{
    // c is the spread between the strongest and weakest channel, x the middle channel, and m the
    // amount added to all three to reach the value. Hue 47, saturation 0.55 and value 0.45 give c
    // = 0.2475, x ≈ 0.194 and m = 0.2025, which is the colour (115, 101, 52).
    const double c = v * s;
    const double x = c * (1 - std::fabs(std::fmod(h / 60.0, 2) - 1));
    const double m = v - c;
    double r = 0, g = 0, b = 0;
    if (h < 60)
        r = c, g = x;
    else if (h < 120)
        r = x, g = c;
    else if (h < 180)
        g = c, b = x;
    else if (h < 240)
        g = x, b = c;
    else if (h < 300)
        r = x, b = c;
    else
        r = c, b = x;
    auto byte = [m](double value) { return static_cast<unsigned char>(std::lround((value + m) * 255)); };
    return {byte(r), byte(g), byte(b)};
}

void appendBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

void appendChunk(std::string& out, const char* type, const std::string& data)
{
    // The length counts the data alone, while the checksum covers the type and the data. `type`
    // must hold four characters.
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    appendBigEndian(out,
        static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

std::string encodePng(int width, int height, const std::string& rgb)
{
    std::string raw;
    // Each row takes one filter byte and three bytes a pixel: 1201 bytes at width 400.
    raw.reserve(static_cast<std::size_t>(height) * (width * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // filter type "none" for every row
        raw.append(rgb, static_cast<std::size_t>(y) * width * 3, static_cast<std::size_t>(width) * 3);
    }
    // Goes into compress2 as the room available and comes back as the length used, to which the
    // buffer is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9)
        != Z_OK)
        throw std::runtime_error("cannot compress a cover");
    packed.resize(packedSize);

    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter set, no interlace
    std::string png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", "");
    return png;
}

std::string drawCover(unsigned seed)
{
    // Drawn on a 200 × 300 plan at twice that many pixels, so covers stay sharp on
    // high-density screens.
    constexpr int density = 2;
    constexpr int width = 200 * density, height = 300 * density;
    // Steps of 47 degrees set neighbouring seeds well apart, and since 47 and 360 share no factor,
    // 360 seeds in a row all differ in hue. Seed 8 gives 376, so hue 16.
    const double hue = std::fmod(seed * 47.0, 360.0);
    const Rgb background = fromHsv(hue, 0.55, 0.45);
    const Rgb band = fromHsv(std::fmod(hue + 30, 360.0), 0.35, 0.85);
    const Rgb accent = fromHsv(std::fmod(hue + 180, 360.0), 0.6, 0.9);
    const int shape = static_cast<int>(seed % 3);
    std::string rgb(static_cast<std::size_t>(width) * height * 3, '\0');
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = (x + 0.5) / density, v = (y + 0.5) / density;  // the pixel's centre on the plan
            Rgb pixel = background;
            if (v >= 40 && v < 90)
                pixel = band;  // the title band
            // Distances from the shape's centre at (100, 190). Shape 0 is a disc of radius 55, 1 a
            // diamond, and 2 a chequered rectangle with squares 12 units wide.
            const double dx = u - 100, dy = v - 190;
            const bool inShape = shape == 0 ? dx * dx + dy * dy < 55 * 55
                : shape == 1                ? std::abs(dx) + std::abs(dy) < 60
                                            : (std::abs(dx) < 60 && std::abs(dy) < 45
                                 && ((static_cast<int>(u) / 12 + static_cast<int>(v) / 12) % 2 == 0));
            if (inShape)
                pixel = accent;
            // Tested last so that the spine also covers the left end of the title band.
            if (u < 12)
                pixel = fromHsv(hue, 0.55, 0.3);  // the spine
            const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
            rgb[at] = static_cast<char>(pixel.r);
            rgb[at + 1] = static_cast<char>(pixel.g);
            rgb[at + 2] = static_cast<char>(pixel.b);
        }
    }
    return encodePng(width, height, rgb);
}

}  // namespace sb
