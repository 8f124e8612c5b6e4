#include "ui/pictures/drawn_picture.h"

#include <QUrlQuery>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <zlib.h>

namespace {
// "DRWN", the layout's version, width, height, QImage format and the CRC-32 of the
// rows, each 32 bits little-endian; then the rows, four bytes a pixel, with nothing
// between them. The disk cache keeps no checksum of its own, and a damaged copy
// must not be drawn as if it were the cover.
constexpr std::array<char, 4> magic{'D', 'R', 'W', 'N'};
constexpr quint32 version = 1;
constexpr qsizetype headerBytes = 24;
// No cover is drawn larger; anything claiming more is not one of ours.
constexpr quint32 largestSide = 8192;

// Compared as a number: a stored value need not be a QImage::Format at all.
bool kept(quint32 format)
{
    return format == quint32(QImage::Format_RGB32) || format == quint32(QImage::Format_ARGB32_Premultiplied);
}

quint32 field(const QByteArray& bytes, int index)
{
    return qFromLittleEndian<quint32>(bytes.constData() + 4 * index);
}

quint32 checksum(const char* rows, qsizetype size)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    for (qsizetype done = 0; done < size;) {
        const auto part = uInt(std::min<qsizetype>(size - done, std::numeric_limits<uInt>::max()));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(rows + done), part);
        done += part;
    }
    return quint32(crc);
}
}  // namespace

QUrl DrawnPicture::keyOf(const QUrl& url, QSize pixelSize, ImageStore::Fit fit)
{
    // A query item of its own (the disk cache drops fragments when it names files);
    // the key is never sent anywhere.
    QUrl key = url;
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("drawn"),
        QStringLiteral("%1x%2-%3").arg(pixelSize.width()).arg(pixelSize.height()).arg(int(fit)));
    key.setQuery(query);
    return key;
}

QByteArray DrawnPicture::pack(const QImage& picture)
{
    if (picture.isNull() || !kept(quint32(picture.format())))
        return {};
    const qsizetype row = qsizetype(picture.width()) * 4;
    QByteArray bytes(headerBytes + row * picture.height(), Qt::Uninitialized);
    char* out = bytes.data();
    std::memcpy(out, magic.data(), magic.size());
    qToLittleEndian<quint32>(version, out + 4);
    qToLittleEndian<quint32>(quint32(picture.width()), out + 8);
    qToLittleEndian<quint32>(quint32(picture.height()), out + 12);
    qToLittleEndian<quint32>(quint32(picture.format()), out + 16);
    char* rows = out + headerBytes;
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(rows + row * y, picture.constScanLine(y), size_t(row));
    qToLittleEndian<quint32>(checksum(rows, row * picture.height()), out + 20);
    return bytes;
}

QImage DrawnPicture::unpack(const QByteArray& bytes)
{
    if (bytes.size() < headerBytes || std::memcmp(bytes.constData(), magic.data(), magic.size()) != 0
        || field(bytes, 1) != version)
        return {};
    const quint32 width = field(bytes, 2);
    const quint32 height = field(bytes, 3);
    const quint32 format = field(bytes, 4);
    if (width == 0 || height == 0 || width > largestSide || height > largestSide || !kept(format))
        return {};
    const qsizetype row = qsizetype(width) * 4;
    const char* rows = bytes.constData() + headerBytes;
    if (bytes.size() != headerBytes + row * qsizetype(height)
        || checksum(rows, row * qsizetype(height)) != field(bytes, 5))
        return {};
    QImage picture{int(width), int(height), QImage::Format(format)};
    if (picture.isNull())
        return {};
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(picture.scanLine(y), rows + row * y, size_t(row));
    return picture;
}
