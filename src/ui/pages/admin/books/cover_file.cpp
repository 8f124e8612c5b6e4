#include "ui/pages/admin/books/cover_file.h"

#include <QFile>

namespace CoverFile {

namespace {

// The kinds the service takes, told by their signature as the service tells them (a
// GIF or BMP is a picture, but the service would refuse it).
bool isCover(const QByteArray& bytes)
{
    return bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.startsWith("\xFF\xD8\xFF")
        || (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP");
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
    if (!isCover(bytes))
        return notAnImage;
    return FilePart{file.name, bytes};
}

}  // namespace CoverFile
