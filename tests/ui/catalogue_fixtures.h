#pragma once

// Replies of the library service for the catalogue screens' tests, and pictures.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <vector>

namespace catalogue {

// A cover address under `origin` that no other test and no earlier run has used. The
// covers' disk caches outlive a test (and, in a build folder, a run) and a fake
// server's port comes round again, so a reused address could bring back another
// test's picture from the cache.
inline QUrl freshCoverUrl(const QUrl& origin, const QString& name = QStringLiteral("cover"))
{
    return origin.resolved(QUrl(
        QStringLiteral("/storage/covers/%1-%2.png").arg(name, QUuid::createUuid().toString(QUuid::WithoutBraces))));
}

// A PNG picture of the given size.
inline QByteArray png(int width, int height, QColor color = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data();
}

inline QByteArray bookJson(int id, const QUrl& cover = {}, const QByteArray& extra = {})
{
    QByteArray json = R"({"id":)" + QByteArray::number(id) + R"(,"title":"Book )" + QByteArray::number(id)
        + R"(","slug":"book-)" + QByteArray::number(id) + R"(")";
    if (!cover.isEmpty())
        json += R"(,"thumbnail":")" + cover.toEncoded() + R"(")";
    if (!extra.isEmpty())
        json += "," + extra;
    return json + "}";
}

inline QByteArray booksJson(int firstId, int count, const QUrl& cover = {})
{
    QByteArray list;
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + bookJson(firstId + i, cover);
    return list;
}

inline QByteArray envelope(int current, int total, int totalRecords, const QByteArray& records)
{
    return R"({"current_page":)" + QByteArray::number(current) + R"(,"total_page":)" + QByteArray::number(total)
        + R"(,"total_records":)" + QByteArray::number(totalRecords) + R"(,"data":[)" + records + "]}";
}

// A page of 20 books (fewer on the last page) of a list of `totalRecords`.
inline QByteArray bookPage(int page, int totalRecords, const QUrl& cover = {})
{
    const int pages = std::max(1, (totalRecords + 19) / 20);
    const int count = std::clamp(totalRecords - (page - 1) * 20, 0, 20);
    return R"({"data":)" + envelope(page, pages, totalRecords, booksJson((page - 1) * 20 + 1, count, cover)) + "}";
}

inline QByteArray categoryJson(int id, const QByteArray& booksEnvelope)
{
    return R"({"id":)" + QByteArray::number(id) + R"(,"name":"Category )" + QByteArray::number(id)
        + R"(","slug":"category-)" + QByteArray::number(id) + R"(","books":)" + booksEnvelope + "}";
}

inline const QByteArray failure = R"({"meta":{"message":"Service down"}})";

}  // namespace catalogue
