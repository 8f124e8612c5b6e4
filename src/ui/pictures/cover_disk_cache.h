#pragma once

#include <QByteArray>
#include <QMutex>
#include <QNetworkDiskCache>
#include <QUrl>

// Pictures kept on disk across runs, by address. QNetworkDiskCache is not made for
// several threads, so every use goes through one lock (the loader's thread reads and
// removes, the picture workers and the writer write and remove). When the folder
// outgrows its size, the oldest entries go.
class CoverDiskCache {
public:
    CoverDiskCache(const QString& dir, qint64 maxBytes);

    // The kept bytes, or empty when nothing is kept under `url`.
    QByteArray read(const QUrl& url);
    void write(const QUrl& url, const QByteArray& bytes);
    void remove(const QUrl& url);

private:
    QMutex m_lock;
    QNetworkDiskCache m_cache;
};
