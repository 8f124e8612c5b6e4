/*
 * Runs each disk cache operation under one mutex held until the method returns.
 */
#include "ui/pictures/cover_disk_cache.h"

#include <QIODevice>
#include <QMutexLocker>
#include <memory>

CoverDiskCache::CoverDiskCache(const QString& dir, qint64 maxBytes)
{
    m_cache.setCacheDirectory(dir);
    m_cache.setMaximumCacheSize(maxBytes);
}

QByteArray CoverDiskCache::read(const QUrl& url)
{
    const QMutexLocker lock(&m_lock);
    // The caller owns the device that data() returns; declared after the lock, it is destroyed
    // before the lock is let go.
    const std::unique_ptr<QIODevice> kept(m_cache.data(url));
    return kept ? kept->readAll() : QByteArray();
}

void CoverDiskCache::write(const QUrl& url, const QByteArray& bytes)
{
    const QMutexLocker lock(&m_lock);
    QNetworkCacheMetaData meta;
    meta.setUrl(url);
    meta.setSaveToDisk(true);
    if (QIODevice* file = m_cache.prepare(meta)) {
        file->write(bytes);
        // insert() files the entry and takes the device over, so nothing deletes it here.
        m_cache.insert(file);
    }
}

void CoverDiskCache::remove(const QUrl& url)
{
    const QMutexLocker lock(&m_lock);
    m_cache.remove(url);
}
