#include "ui/pictures/picture_decoder.h"

#include <QBuffer>
#include <QImageReader>
#include <QSysInfo>
#include <QtEndian>
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <optional>
#include <png.h>
#include <vector>
#include <webp/decode.h>

namespace PictureDecoder {

namespace {

// Beyond any cover: a picture this large is not read at all, whatever its format.
constexpr qint64 mostPixels = 200'000'000;

bool startsWith(const QByteArray& bytes, const char* signature, qsizetype length, qsizetype at = 0)
{
    return bytes.size() >= at + length && std::memcmp(bytes.constData() + at, signature, size_t(length)) == 0;
}

// A progressive JPEG's component count from its frame header; 0 for a baseline one
// or when no frame header comes before the first scan.
int progressiveComponents(const QByteArray& bytes)
{
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    qsizetype at = 2;
    while (at + 4 <= bytes.size()) {
        if (data[at] != 0xFF)
            return 0;
        const uchar marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            at += 2;
            continue;
        }
        if (marker == 0xDA)  // the first scan: no frame header before it
            return 0;
        const int length = qFromBigEndian<quint16>(data + at + 2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            const bool progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
            return progressive && at + 9 < bytes.size() ? data[at + 9] : 0;
        }
        at += 2 + length;
    }
    return 0;
}

QSize targetWithin(QSize natural, QSize target)
{
    return target.width() < natural.width() || target.height() < natural.height() ? target : natural;
}

// Reads with Qt's own readers, scaled by the reader where it can (the JPEG reader
// scales by a power of two while decoding and then to the exact size).
QImage readWithQt(const QByteArray& bytes, const Probe& probe, QSize target, QImage& reuse)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = targetWithin(probe.size, target);
    if (size != probe.size)
        reader.setScaledSize(probe.turned ? size.transposed() : size);
    if (!reader.read(&reuse) || reuse.isNull()) {
        reuse = QImage();
        return {};
    }
    return reuse;
}

// Feeds libpng from memory.
struct PngSource {
    const QByteArray& bytes;
    qsizetype at = 0;
};

void readPngBytes(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (qsizetype(length) > source->bytes.size() - source->at)
        png_error(png, "truncated");
    std::memcpy(out, source->bytes.constData() + source->at, length);
    source->at += qsizetype(length);
}

void pngWarning(png_structp, png_const_charp)
{
}
// A damaged PNG is shown as no cover; what libpng would print says nothing more.
[[noreturn]] void pngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Sums of whole boxes of `factor` x `factor` pixels into one output row. Colours
// with transparency are summed premultiplied, as they are drawn. The fourth byte of
// a pixel is its alpha; the first three are colours in either order.
class BoxRows {
public:
    BoxRows(int width, int factorX, int factorY, bool alpha)
        : m_width(width)
        , m_factorX(factorX)
        , m_factorY(factorY)
        , m_alpha(alpha)
        , m_outWidth((width + factorX - 1) / factorX)
        , m_sums(size_t(m_outWidth) * 4)
    {
    }
    int outWidth() const { return m_outWidth; }

    void add(const uchar* rgba)
    {
        for (int x = 0; x < m_width; ++x) {
            const uchar* pixel = rgba + 4 * x;
            quint64* sum = m_sums.data() + 4 * (x / m_factorX);
            const quint64 a = m_alpha ? pixel[3] : 255;
            sum[0] += pixel[0] * a;
            sum[1] += pixel[1] * a;
            sum[2] += pixel[2] * a;
            sum[3] += a;
        }
        ++m_rows;
    }

    // The averaged row, premultiplied; the sums start again.
    void flush(uchar* out)
    {
        for (int x = 0; x < m_outWidth; ++x) {
            const int columns = std::min(m_factorX, m_width - x * m_factorX);
            const quint64 count = quint64(columns) * quint64(m_rows);
            quint64* sum = m_sums.data() + 4 * x;
            for (int c = 0; c < 3; ++c)
                out[4 * x + c] = uchar((sum[c] + count * 255 / 2) / (count * 255));
            out[4 * x + 3] = uchar((sum[3] + count / 2) / count);
            std::fill(sum, sum + 4, 0);
        }
        m_rows = 0;
    }
    bool full() const { return m_rows == m_factorY; }
    bool empty() const { return m_rows == 0; }

private:
    int m_width, m_factorX, m_factorY;
    bool m_alpha;
    int m_outWidth;
    std::vector<quint64> m_sums;
    int m_rows = 0;
};

// A non-interlaced PNG read row by row; a whole number of rows and columns is
// averaged into each pixel of the result, which is never smaller than `target`.
QImage readPng(const QByteArray& bytes, QSize target)
{
    PngSource source{bytes};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png)
        return {};
    png_infop info = png_create_info_struct(png);
    struct Reader {
        png_structp& png;
        png_infop& info;
        ~Reader() { png_destroy_read_struct(&png, &info, nullptr); }
    } const reader{png, info};
    if (!info)
        return {};
    // Everything longjmp could skip the destruction of is made before this point.
    QImage image;
    std::vector<uchar> row;
    std::optional<BoxRows> boxes;
    if (setjmp(png_jmpbuf(png)))
        return {};
    png_set_read_fn(png, &source, readPngBytes);
    png_read_info(png, info);
    const int width = int(png_get_image_width(png, info));
    const int height = int(png_get_image_height(png, info));
    const int colourType = png_get_color_type(png, info);
    if (width <= 0 || height <= 0 || qint64(width) * height > mostPixels
        || png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)
        return {};
    const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);  // palette and low bit depths to 8 bits, tRNS to alpha
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    // B, G, R, A is QImage's own 32-bit layout on a little-endian machine: what is
    // read is then drawn and scaled without a conversion.
    const bool little = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if (little)
        png_set_bgr(png);
    if (!alpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        return {};

    const QSize size = targetWithin(QSize(width, height), target);
    const int factorX = std::max(1, width / std::max(1, size.width()));
    const int factorY = std::max(1, height / std::max(1, size.height()));
    if (factorX == 1 && factorY == 1) {
        image = QImage(width, height,
            little ? (alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32)
                   : (alpha ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888));
        if (image.isNull())
            return {};
        for (int y = 0; y < height; ++y)
            png_read_row(png, image.scanLine(y), nullptr);
        return image;
    }
    boxes.emplace(width, factorX, factorY, alpha);
    image = QImage(boxes->outWidth(), (height + factorY - 1) / factorY,
        little ? (alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32)
               : (alpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBX8888));
    if (image.isNull())
        return {};
    row.resize(size_t(width) * 4);
    int out = 0;
    for (int y = 0; y < height; ++y) {
        png_read_row(png, row.data(), nullptr);
        boxes->add(row.data());
        if (boxes->full() || y == height - 1)
            boxes->flush(image.scanLine(out++));
    }
    return image;
}

QImage readWebp(const QByteArray& bytes, const Probe& probe, QSize target)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return {};
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    if (WebPGetFeatures(data, size_t(bytes.size()), &config.input) != VP8_STATUS_OK || config.input.has_animation)
        return {};
    const QSize size = targetWithin(probe.size, target);
    if (size != probe.size) {
        config.options.use_scaling = 1;
        config.options.scaled_width = size.width();
        config.options.scaled_height = size.height();
    }
    const bool alpha = config.input.has_alpha;
    QImage image(size, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // QImage's 32-bit formats are one number a pixel: B, G, R, A in memory on a
    // little-endian machine.
    const bool little = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    config.output.colorspace = alpha ? (little ? MODE_bgrA : MODE_Argb) : (little ? MODE_BGRA : MODE_ARGB);
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.bits();
    config.output.u.RGBA.stride = int(image.bytesPerLine());
    config.output.u.RGBA.size = size_t(image.sizeInBytes());
    const bool read = WebPDecode(data, size_t(bytes.size()), &config) == VP8_STATUS_OK;
    WebPFreeDecBuffer(&config.output);
    return read ? image : QImage();
}

}  // namespace

qint64 Probe::bytesToRead(QSize target) const
{
    const QSize size = targetWithin(this->size, target);
    const qint64 natural = qint64(this->size.width()) * this->size.height();
    const qint64 wanted = qint64(size.width()) * size.height();
    const qint64 rowBytes = qint64(std::max(this->size.width(), this->size.height())) * 4;
    switch (kind) {
    case Kind::None:
        return 0;
    case Kind::Jpeg:
        // Decoded at up to twice the size on each side, then scaled to it.
        return 5 * wanted * 4 + rowBytes * 16 + qint64(jpegComponents) * 2 * natural;
    case Kind::Png:
        // The rows, their sums, the result (a picture only a little larger than
        // asked for is read as it is).
        return 4 * wanted * 4 + rowBytes * 12 + 64 * 1024;
    case Kind::Webp:
        return wanted * 4 + rowBytes * 16;
    case Kind::InterlacedPng:
    case Kind::Other:
        return natural * 4 + wanted * 4;
    }
    return natural * 4;
}

Probe probe(const QByteArray& bytes)
{
    Probe probe;
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n", 8)) {
        if (bytes.size() < 29 || !startsWith(bytes, "IHDR", 4, 12))
            return probe;
        const auto* header = reinterpret_cast<const uchar*>(bytes.constData());
        probe.size = QSize(int(qFromBigEndian<quint32>(header + 16)), int(qFromBigEndian<quint32>(header + 20)));
        probe.kind = header[28] == 0 ? Kind::Png : Kind::InterlacedPng;
    } else if (startsWith(bytes, "RIFF", 4) && startsWith(bytes, "WEBP", 4, 8)) {
        int width = 0, height = 0;
        if (!WebPGetInfo(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), &width, &height))
            return probe;
        probe.kind = Kind::Webp;
        probe.size = QSize(width, height);
    } else {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        const QSize stored = reader.size();
        if (!stored.isValid() || stored.isEmpty())
            return probe;
        probe.kind = reader.format() == "jpeg" ? Kind::Jpeg : Kind::Other;
        probe.turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        probe.size = probe.turned ? stored.transposed() : stored;
        if (probe.kind == Kind::Jpeg)
            probe.jpegComponents = progressiveComponents(bytes);
    }
    if (probe.size.isEmpty() || qint64(probe.size.width()) * probe.size.height() > mostPixels)
        return {};
    return probe;
}

QImage read(const QByteArray& bytes, const Probe& probe, QSize target, QImage& reuse)
{
    switch (probe.kind) {
    case Kind::None:
        return {};
    case Kind::Png:
        return readPng(bytes, target);
    case Kind::Webp:
        return readWebp(bytes, probe, target);
    case Kind::Jpeg:
    case Kind::InterlacedPng:
    case Kind::Other:
        return readWithQt(bytes, probe, target, reuse);
    }
    return {};
}

}  // namespace PictureDecoder
