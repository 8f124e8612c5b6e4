#pragma once

#include <QString>
#include <QUrl>

// A slug, id or keyword placed in a path stays exactly one segment: everything but
// the unreserved characters is percent-encoded, so "/", "?", "#" and "%" can never
// change the path or the query.
inline QString pathSegment(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

inline QString pathSegment(int id)
{
    return QString::number(id);
}
