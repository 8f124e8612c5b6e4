#pragma once

#include <QRgb>
#include <QString>

// The kind of a message card: its name and colour. Exactly four kinds exist.
struct ContentType {
    QString message;
    QRgb color;

    bool operator==(const ContentType&) const = default;

    static const ContentType failure;
    static const ContentType success;
    static const ContentType warning;
    static const ContentType help;
};

// The kind's badge icon; a kind equal to none of the four gets the failure icon.
QString kindIconPath(const ContentType& kind);
