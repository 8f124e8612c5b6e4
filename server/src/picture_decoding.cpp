#include "picture_decoding.h"

#include <png.h>
#include <turbojpeg.h>
#include <webp/decode.h>

#include <memory>
#include <vector>

namespace sb {

namespace {

bool pixelsAllowed(std::size_t width, std::size_t height)
{
    // Dividing avoids an overflow that width * height could have. With a height of 5000 the limit
    // is 8000, so 8000 passes and 8001 does not. The zero test on height must come before the
    // division.
    return width > 0 && height > 0 && width <= maxCoverPixels / height;
}

bool decodesAsPng(std::string_view bytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return false;
    if (!pixelsAllowed(image.width, image.height)) {
        // The reader opened by the begin call is still held here, because the finishing call that
        // would free it is not reached.
        png_image_free(&image);
        return false;
    }
    // Must be set before the buffer is sized: `PNG_IMAGE_SIZE` depends on the format, and grey
    // takes one byte a pixel.
    image.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    // Reads every row through the end of the picture data and frees the reader.
    const bool read = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    // Only the error bit is tested, so a picture that merely draws a libpng warning still passes.
    return read && (image.warning_or_error & PNG_IMAGE_ERROR) == 0;
}

bool decodesAsJpeg(std::string_view bytes)
{
    const std::unique_ptr<void, int (*)(tjhandle)> decoder(tjInitDecompress(), tjDestroy);
    if (!decoder)
        return false;
    auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto size = static_cast<unsigned long>(bytes.size());
    int width = 0, height = 0, subsampling = 0, colourSpace = 0;
    if (tjDecompressHeader3(decoder.get(), data, size, &width, &height, &subsampling, &colourSpace) != 0)
        return false;
    if (!pixelsAllowed(static_cast<std::size_t>(width), static_cast<std::size_t>(height)))
        return false;
    // libjpeg-turbo makes no grey of CMYK: those are read as they are, at an eighth
    // of their size (which still reads every coefficient of the picture).
    const bool cmyk = colourSpace == TJCS_CMYK || colourSpace == TJCS_YCCK;
    const tjscalingfactor eighth{1, 8};
    const int readWidth = cmyk ? TJSCALED(width, eighth) : width;
    const int readHeight = cmyk ? TJSCALED(height, eighth) : height;
    std::vector<unsigned char> pixels(
        static_cast<std::size_t>(readWidth) * static_cast<std::size_t>(readHeight) * (cmyk ? 4 : 1));
    // A truncated or corrupt scan is only a warning to libjpeg, which then
    // fills in grey: here it is a failure.
    return tjDecompress2(decoder.get(), data, size, pixels.data(), readWidth, 0, readHeight,
               cmyk ? TJPF_CMYK : TJPF_GRAY, TJFLAG_STOPONWARNING)
        == 0;
}

bool decodesAsWebp(std::string_view bytes)
{
    auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    int width = 0, height = 0;
    if (!WebPGetInfo(data, bytes.size(), &width, &height))
        return false;
    if (!pixelsAllowed(static_cast<std::size_t>(width), static_cast<std::size_t>(height)))
        return false;
    std::uint8_t *u = nullptr, *v = nullptr;
    int stride = 0, uvStride = 0;
    // Yields a full-size brightness plane and two colour planes at half width and height, about
    // 1.5 bytes a pixel. A null result means the decoding failed.
    std::uint8_t* luma = WebPDecodeYUV(data, bytes.size(), &width, &height, &u, &v, &stride, &uvStride);
    WebPFree(luma);  // the planes share one allocation
    return luma != nullptr;
}

}  // namespace

bool decodesWhole(std::string_view bytes, std::string_view extension)
{
    if (extension == "png")
        return decodesAsPng(bytes);
    if (extension == "jpg")
        return decodesAsJpeg(bytes);
    if (extension == "webp")
        return decodesAsWebp(bytes);
    // The match is exact, so "jpeg" or "PNG" in capitals is refused like an unknown type.
    return false;
}

}  // namespace sb
