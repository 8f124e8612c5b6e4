#include "ui/pages/admin/books/cover_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace CoverFile {

namespace {

// WebP has no reader among Qt's base image plugins, but the service takes it.
bool isWebp(const QByteArray& bytes)
{
    return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
}

bool isImage(const QByteArray& bytes)
{
    if (isWebp(bytes))
        return true;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return !QImageReader::imageFormat(&buffer).isEmpty();
}

}  // namespace

std::variant<FilePart, QString> read(const PickedFile& file)
{
    QFile source(file.path);
    if (!source.open(QIODevice::ReadOnly))
        return unreadable;
    // Read one byte past the limit rather than trusting the size the file reports.
    const QByteArray bytes = source.read(maxBytes + 1);
    if (source.error() != QFileDevice::NoError)
        return unreadable;
    if (bytes.size() > maxBytes)
        return tooLarge;
    if (!isImage(bytes))
        return notAnImage;
    return FilePart{file.name, bytes};
}

}  // namespace CoverFile
