/*
 * Turns a picture's address and a wanted pixel size into a scaled pixmap, held in memory under one
 * key. request() answers at once with what is known and starts a load for a new key: first from
 * the disk cache, if there is one, then from the network. A pool thread decodes, and the store's
 * own thread files the result and emits changed(key). The memory, failure and load tables stay on
 * that thread; decoding jobs get copies and share just the disk cache. An entry in m_loads means
 * the load is still wanted, so late callbacks look for it before acting.
 */
#include "ui/widgets/image/image_store.h"

#include "ui/widgets/image/picture_memory.h"

#include <QBuffer>
#include <QDir>
#include <QFutureWatcher>
#include <QImageReader>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

// The covers kept on disk across runs. QNetworkDiskCache is not made for several
// threads, so every use goes through one lock; only the image workers use it.
class CoverDiskCache {
public:
    CoverDiskCache(const QString& dir, qint64 maxBytes)
    {
        m_cache.setCacheDirectory(dir);
        m_cache.setMaximumCacheSize(maxBytes);
    }

    // The kept bytes, or empty when the cover is not kept.
    QByteArray read(const QUrl& url)
    {
        const QMutexLocker lock(&m_lock);
        // The caller owns the device data() returns, null when nothing is kept. Declared after the
        // lock, it is destroyed before the lock is released.
        const std::unique_ptr<QIODevice> kept(m_cache.data(url));
        return kept ? kept->readAll() : QByteArray();
    }

    void write(const QUrl& url, const QByteArray& bytes)
    {
        const QMutexLocker lock(&m_lock);
        QNetworkCacheMetaData meta;
        meta.setUrl(url);
        meta.setSaveToDisk(true);
        // prepare() may refuse and return null; the cover is then simply not kept. The device
        // stays the cache's own: insert() takes it back, so it is not deleted here.
        if (QIODevice* file = m_cache.prepare(meta)) {
            file->write(bytes);
            m_cache.insert(file);
        }
    }

    void remove(const QUrl& url)
    {
        const QMutexLocker lock(&m_lock);
        m_cache.remove(url);
    }

private:
    QMutex m_lock;
    QNetworkDiskCache m_cache;
};

namespace {
// Limits how long a transfer may stall without any bytes, not how long a whole download may take.
constexpr int transferTimeoutMs = 60000;
constexpr int settledMs = 2000;

// The cost in KiB, the unit of the memory limit: 200 x 300 at 32 bits is 240000 bytes, so 234. The
// product is made in 64 bits to avoid overflow, and a tiny picture still costs 1 rather than
// nothing.
int costOf(const QPixmap& pixmap)
{
    return std::max(1, int(qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8 / 1024));
}
}  // namespace

std::optional<double> ImageStore::Entry::fraction() const
{
    // The total is -1 until a length is known, so there is no fraction to show yet.
    if (total <= 0)
        return std::nullopt;
    return std::clamp(double(received) / double(total), 0.0, 1.0);
}

ImageStore::ImageStore(Options options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_network(new QNetworkAccessManager(this))
{
    m_memory.setMaxCost(int(std::max<qint64>(1, m_options.memoryBytes / 1024)));
    if (!m_options.diskCacheDir.isEmpty())
        m_disk = std::make_shared<CoverDiskCache>(m_options.diskCacheDir, m_options.diskCacheBytes);
    m_network->setTransferTimeout(transferTimeoutMs);
    // Pictures arrive in bursts as a grid scrolls; with every core decoding, the UI
    // thread would wait for one in the middle of a frame.
    m_workers.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    m_settled = new QTimer(this);
    m_settled->setSingleShot(true);
    m_settled->setInterval(settledMs);
    // settleLater() stops this timer with each new job and restarts it when the last one ends, so
    // it fires only after a quiet spell.
    connect(m_settled, &QTimer::timeout, this, [this] {
        if (m_working == 0)
            m_workers.start(&returnFreePictureMemory);
    });
}

ImageStore::~ImageStore()
{
    // Queued jobs that have not started are dropped, so the wait at the end is for those already
    // running.
    m_workers.clear();
    for (const Load& load : std::as_const(m_loads))
        if (load.reply)
            load.reply->abort();
    m_workers.waitForDone();
}

ImageStore::Options ImageStore::defaults()
{
    Options options;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // With an empty base the path would be relative to the working directory, so the option keeps
    // its default instead.
    if (!base.isEmpty())
        options.diskCacheDir = QDir(base).filePath(QStringLiteral("covers"));
    return options;
}

QString ImageStore::keyOf(const QUrl& url, QSize pixelSize, Fit fit)
{
    // The height plays no part in Fit::Width, so requests of 200 x 300 and 200 x 500 share one
    // entry as 200x0. The other fits cannot produce that size, as request() turns away a zero
    // height for them.
    const int height = fit == Fit::Width ? 0 : pixelSize.height();
    return QStringLiteral("%1|%2x%3%4")
        .arg(url.toString(QUrl::FullyEncoded))
        .arg(pixelSize.width())
        .arg(height)
        .arg(fit == Fit::Within ? QStringLiteral("|within") : QString());
}

qint64 ImageStore::memoryBytesHeld() const
{
    qint64 bytes = 0;
    for (const QString& key : m_memory.keys()) {
        const QPixmap* pixmap = m_memory.object(key);
        bytes += qint64(pixmap->width()) * pixmap->height() * pixmap->depth() / 8;
    }
    return bytes;
}

// Looks without starting anything. An unknown key gives a default Entry, and a running load adds
// its byte counts to one. The pixmap is a shared copy, so it stays valid after the memory cache
// drops its own.
ImageStore::Entry ImageStore::peek(const QUrl& url, QSize pixelSize, Fit fit) const
{
    Entry entry;
    const QString key = keyOf(url, pixelSize, fit);
    if (const QPixmap* held = m_memory.object(key)) {
        entry.phase = Phase::Ready;
        entry.pixmap = *held;
    } else if (m_failed.contains(key)) {
        entry.phase = Phase::Failed;
    } else if (auto running = m_loads.constFind(key); running != m_loads.cend()) {
        entry.received = running->received;
        entry.total = running->total;
    }
    return entry;
}

ImageStore::Entry ImageStore::request(const QUrl& url, QSize pixelSize, Fit fit)
{
    Entry entry;
    if (pixelSize.width() <= 0 || (fit != Fit::Width && pixelSize.height() <= 0))
        return entry;
    const QString key = keyOf(url, pixelSize, fit);
    if (!m_memory.contains(key) && !m_failed.contains(key) && !m_loads.contains(key))
        start(key, url, pixelSize, fit);
    // Looked up after start(), which may already have refused the address: the caller then gets
    // Failed from this same call.
    return peek(url, pixelSize, fit);
}

void ImageStore::start(const QString& key, const QUrl& url, QSize pixelSize, Fit fit)
{
    // Only pictures from the web: an address the service sends must not make the
    // program read local files.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // Recorded without the changed signal that fail() sends: request() is still running and
        // returns the failure itself.
        m_failed.insert(key);
        return;
    }
    // A cover kept from an earlier load needs no network at all. (The disk cache is
    // filled and read here rather than by the network manager, whose HTTP freshness
    // rules would refetch every cover the service sends without expiry headers;
    // covers are stored under new names when they change.)
    if (m_disk) {
        // Entered before the job runs, so a second request for the key finds it and starts
        // nothing.
        m_loads.insert(key, Load{nullptr, 0, -1});
        settleLater(
            key, url, pixelSize, fit,
            [disk = m_disk, url, pixelSize, fit] {
                // Runs on a pool thread and so uses its captured copies, not the store's members.
                // A null image means "not on disk" and leads to a download.
                const QByteArray kept = disk->read(url);
                if (kept.isEmpty())
                    return QImage();
                QImage image = decode(kept, pixelSize, fit);
                if (image.isNull())
                    disk->remove(url);  // damaged
                return image;
            },
            false);
        return;
    }
    download(key, url, pixelSize, fit);
}

void ImageStore::download(const QString& key, const QUrl& url, QSize pixelSize, Fit fit)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    m_library.applyTrust(request);
    QNetworkReply* reply = m_network->get(request);
    // Replaces the entry without a reply that the disk attempt left under this key.
    m_loads.insert(key, Load{reply, 0, -1});
    connect(reply, &QNetworkReply::downloadProgress, this, [this, key, reply](qint64 received, qint64 total) {
        auto load = m_loads.find(key);
        if (load == m_loads.end() || load->reply != reply)
            return;
        if (received > m_options.maxPictureBytes || total > m_options.maxPictureBytes) {
            // Aborting finishes the reply with an error, which ends in fail() and removes the
            // entry; `load` must not be used afterwards. The received count also catches a server
            // that announces no length.
            reply->abort();
            return;
        }
        load->received = received;
        load->total = total;
        Q_EMIT changed(key);
    });
    connect(reply, &QNetworkReply::finished, this,
        [this, key, url, reply, pixelSize, fit] { finishDownload(key, url, reply, pixelSize, fit); });
}

void ImageStore::finishDownload(const QString& key, const QUrl& url, QNetworkReply* reply, QSize pixelSize, Fit fit)
{
    reply->deleteLater();
    auto load = m_loads.find(key);
    if (load == m_loads.end() || load->reply != reply)
        return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A redirect left unfollowed is no error to Qt yet brings no picture, hence the check for 2xx.
    // Status 0 means the reply carried no HTTP status.
    if (reply->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status > 299))) {
        fail(key);
        return;
    }
    // The entry stays while the picture decodes, but without the reply, which is about to be
    // deleted. Equal counts of at least 1 make fraction() give 1.0.
    load->reply = nullptr;
    load->received = load->total = std::max(load->received, qint64(1));
    settleLater(
        key, url, pixelSize, fit,
        [disk = m_disk, url, bytes = reply->readAll(), pixelSize, fit] {
            QImage image = decode(bytes, pixelSize, fit);
            // Written only once decoded, so an error page is not kept. The original bytes are
            // stored, so one file serves other sizes too.
            if (disk && !image.isNull())
                disk->write(url, bytes);
            return image;
        },
        true);
}

// Runs `work` on the pool and handles its image on the store's thread. `downloaded` decides what a
// null image means: failure after a download, otherwise a reason to try the network, so a load
// makes at most one trip to each.
void ImageStore::settleLater(
    const QString& key, const QUrl& url, QSize pixelSize, Fit fit, std::function<QImage()> work, bool downloaded)
{
    auto* watcher = new QFutureWatcher<QImage>(this);
    ++m_working;
    m_settled->stop();
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, key, url, pixelSize, fit, downloaded, watcher] {
        watcher->deleteLater();
        // Counted down before the check below, so an abandoned load does not hold back the timer.
        if (--m_working == 0)
            m_settled->start();
        if (!m_loads.contains(key))
            return;
        // Taken, not copied: the pixmap then reuses the picture's memory.
        QImage image = watcher->future().takeResult();
        if (image.isNull()) {
            if (downloaded)
                fail(key);
            else
                download(key, url, pixelSize, fit);  // not kept yet, or kept damaged
            return;
        }
        auto* pixmap = new QPixmap(QPixmap::fromImage(std::move(image)));
        // The cache owns the pixmap from here and may delete it at once if it is over the limit,
        // so the pointer is not used again. The tables are updated before the signal, so a slot
        // that calls peek() sees the finished state.
        m_memory.insert(key, pixmap, costOf(*pixmap));
        m_loads.remove(key);
        Q_EMIT changed(key);
    });
    // Set after connecting, so that a job finishing quickly is not missed.
    watcher->setFuture(QtConcurrent::run(&m_workers, std::move(work)));
}

void ImageStore::fail(const QString& key)
{
    // The tables change before the signal: a slot that calls request() again finds the failure and
    // starts no new load.
    m_loads.remove(key);
    m_failed.insert(key);
    Q_EMIT changed(key);
}

QImage ImageStore::decode(const QByteArray& bytes, QSize pixelSize, Fit fit)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize natural = reader.size();
    // A format that cannot tell its size beforehand is decoded whole and scaled below. For 1000 x
    // 1200 wanted at 200 x 300, Width and Within aim for 200 x 240, and the cropping fit for 250 x
    // 300.
    if (natural.isValid() && !natural.isEmpty()) {
        // Let the reader scale while decoding (cheap for JPEG), to at least the size
        // needed; the exact crop follows.
        QSize target = fit == Fit::Width ? natural.scaled(pixelSize.width(), INT_MAX, Qt::KeepAspectRatio)
            : fit == Fit::Within         ? natural.scaled(pixelSize, Qt::KeepAspectRatio)
                                         : natural.scaled(pixelSize, Qt::KeepAspectRatioByExpanding);
        // The reader only shrinks; enlarging is left to the smooth scaling below.
        if (target.width() < natural.width())
            reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (fit == Fit::Width) {
        if (image.width() != pixelSize.width())
            image = image.scaledToWidth(pixelSize.width(), Qt::SmoothTransformation);
    } else if (fit == Fit::Within) {
        // A smaller picture is enlarged to the box as well: 100 x 120 in 200 x 300 becomes 200 x
        // 240.
        const QSize target = image.size().scaled(pixelSize, Qt::KeepAspectRatio);
        if (image.size() != target)
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        if (image.size() != pixelSize) {
            image = image.scaled(pixelSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            // Cuts equally from both sides: 250 x 300 for 200 x 300 loses 25 columns left and
            // right.
            const QPoint offset((image.width() - pixelSize.width()) / 2, (image.height() - pixelSize.height()) / 2);
            image = image.copy(QRect(offset, pixelSize));
        }
    }
    // The formats the screen's pixmaps use, so making the pixmap on the UI thread
    // converts nothing.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}
