#include "ui/widgets/image/image_store.h"

#include <QBuffer>
#include <QDir>
#include <QFutureWatcher>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

namespace {
constexpr int transferTimeoutMs = 60000;

int costOf(const QPixmap& pixmap)
{
    return std::max(1, int(qint64(pixmap.width()) * pixmap.height() * pixmap.depth() / 8 / 1024));
}
}  // namespace

std::optional<double> ImageStore::Entry::fraction() const
{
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
    if (!m_options.diskCacheDir.isEmpty()) {
        m_diskCache = new QNetworkDiskCache(this);
        m_diskCache->setCacheDirectory(m_options.diskCacheDir);
        m_diskCache->setMaximumCacheSize(m_options.diskCacheBytes);
    }
    m_network->setTransferTimeout(transferTimeoutMs);
}

ImageStore::~ImageStore()
{
    for (const Load& load : std::as_const(m_loads))
        if (load.reply)
            load.reply->abort();
}

ImageStore::Options ImageStore::defaults()
{
    Options options;
    // The covers in view of a full-screen grid take about 6 MB decoded; a few
    // screens' worth stays decoded, the rest comes back from the disk cache.
    options.memoryBytes = 24LL * 1024 * 1024;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!base.isEmpty())
        options.diskCacheDir = QDir(base).filePath(QStringLiteral("covers"));
    return options;
}

QString ImageStore::keyOf(const QUrl& url, QSize pixelSize, Fit fit)
{
    const int height = fit == Fit::Width ? 0 : pixelSize.height();
    return QStringLiteral("%1|%2x%3").arg(url.toString(QUrl::FullyEncoded)).arg(pixelSize.width()).arg(height);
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
    if (pixelSize.width() <= 0 || (fit == Fit::Cover && pixelSize.height() <= 0))
        return entry;
    const QString key = keyOf(url, pixelSize, fit);
    if (!m_memory.contains(key) && !m_failed.contains(key) && !m_loads.contains(key))
        start(key, url, pixelSize, fit);
    return peek(url, pixelSize, fit);
}

void ImageStore::start(const QString& key, const QUrl& url, QSize pixelSize, Fit fit)
{
    // Only pictures from the web: an address the service sends must not make the
    // program read local files.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        m_failed.insert(key);
        return;
    }
    // A cover kept from an earlier load needs no network at all. (The disk cache is
    // filled and read here rather than by the network manager, whose HTTP freshness
    // rules would refetch every cover the service sends without expiry headers;
    // covers are stored under new names when they change.)
    if (m_diskCache) {
        const std::unique_ptr<QIODevice> kept(m_diskCache->data(url));
        if (kept) {
            m_loads.insert(key, Load{nullptr, 1, 1});
            decodeLater(key, url, kept->readAll(), pixelSize, fit, true);
            return;
        }
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    QNetworkReply* reply = m_network->get(request);
    m_loads.insert(key, Load{reply, 0, -1});
    connect(reply, &QNetworkReply::downloadProgress, this, [this, key, reply](qint64 received, qint64 total) {
        auto load = m_loads.find(key);
        if (load == m_loads.end() || load->reply != reply)
            return;
        if (received > m_options.maxPictureBytes || total > m_options.maxPictureBytes) {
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
    if (reply->error() != QNetworkReply::NoError || (status != 0 && (status < 200 || status > 299))) {
        fail(key);
        return;
    }
    load->reply = nullptr;
    load->received = load->total = std::max(load->received, qint64(1));
    decodeLater(key, url, reply->readAll(), pixelSize, fit, false);
}

void ImageStore::decodeLater(
    const QString& key, const QUrl& url, const QByteArray& bytes, QSize pixelSize, Fit fit, bool fromDisk)
{
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, key, url, bytes, fromDisk, watcher] {
        watcher->deleteLater();
        const QImage image = watcher->result();
        if (image.isNull()) {
            if (fromDisk && m_diskCache)
                m_diskCache->remove(url);
            fail(key);
            return;
        }
        if (!fromDisk)
            keep(url, bytes);
        auto* pixmap = new QPixmap(QPixmap::fromImage(image));
        m_memory.insert(key, pixmap, costOf(*pixmap));
        m_loads.remove(key);
        Q_EMIT changed(key);
    });
    watcher->setFuture(QtConcurrent::run(&ImageStore::decode, bytes, pixelSize, fit));
}

void ImageStore::keep(const QUrl& url, const QByteArray& bytes)
{
    if (!m_diskCache)
        return;
    QNetworkCacheMetaData meta;
    meta.setUrl(url);
    meta.setSaveToDisk(true);
    if (QIODevice* file = m_diskCache->prepare(meta)) {
        file->write(bytes);
        m_diskCache->insert(file);
    }
}

void ImageStore::fail(const QString& key)
{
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
    if (natural.isValid() && !natural.isEmpty()) {
        // Let the reader scale while decoding (cheap for JPEG), to at least the size
        // needed; the exact crop follows.
        QSize target = fit == Fit::Width ? natural.scaled(pixelSize.width(), INT_MAX, Qt::KeepAspectRatio)
                                         : natural.scaled(pixelSize, Qt::KeepAspectRatioByExpanding);
        if (target.width() < natural.width())
            reader.setScaledSize(target);
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    if (fit == Fit::Width) {
        if (image.width() != pixelSize.width())
            image = image.scaledToWidth(pixelSize.width(), Qt::SmoothTransformation);
    } else {
        if (image.size() != pixelSize) {
            image = image.scaled(pixelSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            const QPoint offset((image.width() - pixelSize.width()) / 2, (image.height() - pixelSize.height()) / 2);
            image = image.copy(QRect(offset, pixelSize));
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
