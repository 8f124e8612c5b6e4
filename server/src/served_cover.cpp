/*
 * Turns an upload into the cover that is served. The size in the header decides first: a picture
 * within the limit is passed on byte for byte. A larger one is decoded to RGBA by the reader for
 * its format, averaged down to the served size and encoded again. The readers and the scaler share
 * one layout, four bytes a pixel without gaps, and one size rule, so a reader may shrink early as
 * long as it stays at or above the final size. Failures of the picture libraries are thrown as
 * std::runtime_error.
 */
#include "served_cover.h"

#include <png.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace sb {

namespace {

struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // four bytes a pixel, rows without gaps
    bool alpha = false;
};

// Sets the long side to servedCoverSide and the other in proportion, rounded down but at least 1:
// 6000x4000 gives 1200x800, and 5000x2 gives 1200x1. The product is taken in long long so that it
// cannot overflow int. A smaller picture would be enlarged, so servedCover asks only for those
// above the limit.
Size servedSize(int width, int height)
{
    if (width >= height)
        return {
            servedCoverSide, std::max(1, static_cast<int>(static_cast<long long>(height) * servedCoverSide / width))};
    return {std::max(1, static_cast<int>(static_cast<long long>(width) * servedCoverSide / height)), servedCoverSide};
}

using Decoder = std::unique_ptr<void, int (*)(tjhandle)>;

// Read by libjpeg-turbo already scaled by the largest of its factors that keeps the
// picture at least the served size. CMYK pictures (libjpeg-turbo gives no RGB for
// them) are turned to RGB as the Adobe files that carry them store it: inverted.
Rgba readJpeg(const std::string& bytes)
{
    const Decoder decoder(tjInitDecompress(), tjDestroy);
    if (!decoder)
        throw std::runtime_error("no JPEG decoder");
    auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    if (tjDecompressHeader3(decoder.get(), data, size, &width, &height, &subsampling, &colourSpace) != 0)
        throw std::runtime_error("unreadable JPEG");
    const Size wanted = servedSize(width, height);
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    int scaledWidth = width, scaledHeight = height;
    // Keeps the smallest size that still covers the wanted one. For 6000x4000 with 1200x800
    // wanted, 1/4 gives 1500x1000 and is taken, while 1/8 gives 750x500 and is too small. Factors
    // above 1 never win, because the search starts from full size and accepts only a smaller area.
    for (int i = 0; i < count; ++i) {
        const int w = TJSCALED(width, factors[i]), h = TJSCALED(height, factors[i]);
        if (w >= wanted.width && h >= wanted.height
            && w * static_cast<long long>(h) < scaledWidth * static_cast<long long>(scaledHeight)) {
            scaledWidth = w;
            scaledHeight = h;
        }
    }
    const bool cmyk = colourSpace == TJCS_CMYK || colourSpace == TJCS_YCCK;
    Rgba out{scaledWidth, scaledHeight,
        std::vector<std::uint8_t>(static_cast<std::size_t>(scaledWidth) * scaledHeight * 4), false};
    // A pitch of 0 means rows without gaps, as Rgba requires. For TJPF_RGBA the library fills the
    // fourth byte with 255, so the picture counts as opaque later.
    if (tjDecompress2(
            decoder.get(), data, size, out.pixels.data(), scaledWidth, 0, scaledHeight, cmyk ? TJPF_CMYK : TJPF_RGBA, 0)
        != 0)
        throw std::runtime_error("unreadable JPEG");
    if (cmyk) {
        for (std::size_t i = 0; i < out.pixels.size(); i += 4) {
            std::uint8_t* p = &out.pixels[i];
            // Stored inverted, each ink byte tells how much light is left, so colour times black
            // gives RGB: 200 with k = 128 becomes 100. The black value is read before its byte is
            // overwritten as full opacity.
            const int k = p[3];
            p[0] = static_cast<std::uint8_t>(p[0] * k / 255);
            p[1] = static_cast<std::uint8_t>(p[1] * k / 255);
            p[2] = static_cast<std::uint8_t>(p[2] * k / 255);
            p[3] = 255;
        }
    }
    return out;
}

Rgba readPng(const std::string& bytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw std::runtime_error("unreadable PNG");
    // The format describes the file only until the next line replaces it with the wanted output
    // format, so the alpha flag is taken first. PNG_IMAGE_SIZE below depends on the replaced
    // value.
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    Rgba out{static_cast<int>(image.width), static_cast<int>(image.height),
        std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image)), alpha};
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr))
        throw std::runtime_error("unreadable PNG");
    return out;
}

// libwebp scales while it decodes.
Rgba readWebp(const std::string& bytes)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        throw std::runtime_error("no WebP decoder");
    auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    if (WebPGetFeatures(data, bytes.size(), &config.input) != VP8_STATUS_OK)
        throw std::runtime_error("unreadable WebP");
    const Size wanted = servedSize(config.input.width, config.input.height);
    config.options.use_scaling = 1;
    config.options.scaled_width = wanted.width;
    config.options.scaled_height = wanted.height;
    Rgba out{wanted.width, wanted.height,
        std::vector<std::uint8_t>(static_cast<std::size_t>(wanted.width) * wanted.height * 4),
        config.input.has_alpha != 0};
    // The decoder writes straight into out.pixels, which must therefore have its final size
    // already. MODE_RGBA leaves colours unmultiplied by opacity, which scaledDown relies on when
    // it weights them.
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = out.pixels.data();
    config.output.u.RGBA.stride = wanted.width * 4;
    config.output.u.RGBA.size = out.pixels.size();
    // The outcome is kept so that the output buffer is released before a failure throws. Pixels in
    // external memory are not freed by that call.
    const bool read = WebPDecode(data, bytes.size(), &config) == VP8_STATUS_OK;
    WebPFreeDecBuffer(&config.output);
    if (!read)
        throw std::runtime_error("unreadable WebP");
    return out;
}

// Each pixel of the result is the average of the source pixels under it, their
// colours weighted by their opacity.
Rgba scaledDown(const Rgba& in, Size size)
{
    if (in.width == size.width && in.height == size.height)
        return in;
    Rgba out{size.width, size.height, std::vector<std::uint8_t>(static_cast<std::size_t>(size.width) * size.height * 4),
        in.alpha};
    for (int y = 0; y < size.height; ++y) {
        // Source rows form a half-open range whose end is the next row's start, so none is skipped
        // or counted twice when shrinking. From 1000 rows to 800, row 3 covers source rows 3 and
        // 4. The max() keeps at least one row, so the count below is never zero; columns work
        // alike.
        const int top = static_cast<int>(static_cast<long long>(y) * in.height / size.height);
        const int bottom = std::max(top + 1, static_cast<int>(static_cast<long long>(y + 1) * in.height / size.height));
        for (int x = 0; x < size.width; ++x) {
            const int left = static_cast<int>(static_cast<long long>(x) * in.width / size.width);
            const int right
                = std::max(left + 1, static_cast<int>(static_cast<long long>(x + 1) * in.width / size.width));
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (int sy = top; sy < bottom; ++sy) {
                const std::uint8_t* p = &in.pixels[(static_cast<std::size_t>(sy) * in.width + left) * 4];
                for (int sx = left; sx < right; ++sx, p += 4) {
                    sum[0] += p[0] * p[3];
                    sum[1] += p[1] * p[3];
                    sum[2] += p[2] * p[3];
                    sum[3] += p[3];
                }
            }
            const std::uint64_t count = static_cast<std::uint64_t>(bottom - top) * (right - left);
            std::uint8_t* o = &out.pixels[(static_cast<std::size_t>(y) * size.width + x) * 4];
            // Adding half the divisor rounds to nearest. An opaque red pixel beside a fully
            // transparent one stays pure red with opacity 128, rather than taking on the hidden
            // colour. Where everything is transparent there is no weight to divide by, and the
            // colour becomes 0.
            for (int c = 0; c < 3; ++c)
                o[c] = sum[3] ? static_cast<std::uint8_t>((sum[c] + sum[3] / 2) / sum[3]) : 0;
            o[3] = static_cast<std::uint8_t>((sum[3] + count / 2) / count);
        }
    }
    return out;
}

// TJPF_RGBX ignores the fourth byte, so the caller must pass only opaque pictures. The library
// allocates the output buffer, which is copied into the string and given back with tjFree.
std::string jpegOf(const Rgba& picture)
{
    const std::unique_ptr<void, int (*)(tjhandle)> encoder(tjInitCompress(), tjDestroy);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    if (!encoder
        || tjCompress2(encoder.get(), picture.pixels.data(), picture.width, 0, picture.height, TJPF_RGBX, &out, &size,
               TJSAMP_420, 88, 0)
            != 0) {
        tjFree(out);
        throw std::runtime_error("cannot write the served cover");
    }
    std::string bytes(reinterpret_cast<const char*>(out), size);
    tjFree(out);
    return bytes;
}

std::string pngOf(const Rgba& picture)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // This first pass only measures: the macro takes the image itself, not its address, and sets
    // size. The second pass writes into a buffer of that length.
    if (!png_image_write_get_memory_size(image, size, 0, picture.pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot write the served cover");
    std::string bytes(size, '\0');
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot write the served cover");
    bytes.resize(size);
    return bytes;
}

}  // namespace

// Reads only the header, without decoding pixels. Any extension other than "png" and "jpg" is
// treated as WebP.
Size pictureSize(const std::string& bytes, const std::string& extension)
{
    if (extension == "png") {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
            throw std::runtime_error("unreadable PNG");
        // No finishing read follows to release the reader's state, so it is freed here; width and
        // height remain in the struct.
        png_image_free(&image);
        return {static_cast<int>(image.width), static_cast<int>(image.height)};
    }
    if (extension == "jpg") {
        const Decoder decoder(tjInitDecompress(), tjDestroy);
        int width = 0, height = 0, subsampling = 0, colourSpace = 0;
        if (!decoder
            || tjDecompressHeader3(decoder.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                   static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling, &colourSpace)
                != 0)
            throw std::runtime_error("unreadable JPEG");
        return {width, height};
    }
    int width = 0, height = 0;
    if (!WebPGetInfo(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &width, &height))
        throw std::runtime_error("unreadable WebP");
    return {width, height};
}

namespace {

// A JPEG's EXIF segment (APP1 "Exif"), marker and length included; empty when none.
std::string exifSegment(const std::string& jpeg)
{
    // Skips the two-byte start marker, then walks from segment to segment until the scan data
    // (0xDA) or the end marker (0xD9).
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
        const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
        if (marker == 0xDA || marker == 0xD9)
            break;
        // The length is big-endian and counts its own two bytes but not the marker: 01 2C means
        // 300, so the segment takes 302 bytes. A length below 2 or one running past the end stops
        // the walk.
        const std::size_t length = static_cast<std::size_t>(static_cast<unsigned char>(jpeg[at + 2])) << 8
            | static_cast<unsigned char>(jpeg[at + 3]);
        if (length < 2 || at + 2 + length > jpeg.size())
            break;
        // The explicit 6 is needed because the text holds NUL characters, at which a plain
        // conversion would stop.
        if (marker == 0xE1 && jpeg.compare(at + 4, 6, std::string("Exif\0\0", 6)) == 0)
            return jpeg.substr(at, 2 + length);
        at += 2 + length;
    }
    return {};
}

}  // namespace

ServedCover servedCover(std::string upload, const std::string& extension)
{
    const Size stored = pictureSize(upload, extension);
    if (stored.width <= servedCoverSide && stored.height <= servedCoverSide)
        return {std::move(upload), extension};
    const Rgba read = extension == "jpg" ? readJpeg(upload) : extension == "png" ? readPng(upload) : readWebp(upload);
    // The target comes from the stored size, not from the decoded one, which a reader may already
    // have reduced and rounded.
    const Rgba served = scaledDown(read, servedSize(stored.width, stored.height));
    // The pixels decide, not the format: a PNG with an alpha channel but no see-through pixel
    // after scaling is served as JPEG.
    bool transparent = false;
    for (std::size_t i = 3; i < served.pixels.size() && !transparent; i += 4)
        transparent = served.pixels[i] != 255;
    if (transparent)
        return {pngOf(served), "png"};
    // The pixels stay as stored: the EXIF segment that says how to turn them goes along.
    std::string jpeg = jpegOf(served);
    // Position 2 is just behind the start marker. Without an EXIF segment an empty string is
    // inserted and nothing changes. The upload is still intact here, since only the early return
    // moves it.
    if (extension == "jpg")
        jpeg.insert(2, exifSegment(upload));
    return {std::move(jpeg), "jpg"};
}

}  // namespace sb
