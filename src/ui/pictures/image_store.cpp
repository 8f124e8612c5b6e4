#include "ui/pictures/image_store.h"

#include "ui/pictures/decode_budget.h"
#include "ui/pictures/picture_decoder.h"
#include "ui/pictures/picture_loader.h"

#include <QDir>
#include <QStandardPaths>
#include <QThread>
#include <limits>

namespace {
// No picture is drawn taller or wider than this (device pixels).
constexpr int largestDrawnSide = 8192;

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
    , m_loaderThread(new QThread(this))
    , m_decoding(std::make_shared<DecodeBudget>(m_options.decodingBytes))
    , m_loader(new PictureLoader(m_options, m_decoding))
{
    m_memory.setMaxCost(int(std::max<qint64>(1, m_options.memoryBytes / 1024)));
    m_loaderThread->setObjectName(QStringLiteral("pictures"));
    m_loader->moveToThread(m_loaderThread);
    connect(m_loader, &PictureLoader::progressed, this, [this](const QString& key, qint64 received, qint64 total) {
        auto load = m_loads.find(key);
        if (load == m_loads.end())
            return;
        load->received = received;
        load->total = total;
        Q_EMIT changed(key);
    });
    connect(m_loader, &PictureLoader::loaded, this, [this](const QString& key, const QImage& picture) {
        if (!m_loads.remove(key))
            return;
        auto* pixmap = new QPixmap(QPixmap::fromImage(picture));
        m_memory.insert(key, pixmap, costOf(*pixmap));
        Q_EMIT changed(key);
    });
    connect(m_loader, &PictureLoader::failed, this, &ImageStore::fail);
    m_loaderThread->start();
    QMetaObject::invokeMethod(m_loader, &PictureLoader::openDiskCache, Qt::QueuedConnection);
}

ImageStore::~ImageStore()
{
    // The loader goes on its own thread: its downloads and timers belong to it.
    QMetaObject::invokeMethod(
        m_loader, [loader = m_loader] { delete loader; }, Qt::BlockingQueuedConnection);
    m_loaderThread->quit();
    m_loaderThread->wait();
}

ImageStore::Options ImageStore::defaults()
{
    Options options;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!base.isEmpty()) {
        options.diskCacheDir = QDir(base).filePath(QStringLiteral("covers"));
        options.drawnCacheDir = QDir(base).filePath(QStringLiteral("covers-drawn"));
    }
    return options;
}

void ImageStore::trustLibrary(const ServiceSettings& library)
{
    ServiceSettings trust = library;
    trust.onSessionEnded = nullptr;  // the loader only sends picture requests
    QMetaObject::invokeMethod(m_loader, [loader = m_loader, trust] { loader->trustLibrary(trust); });
}

QString ImageStore::keyOf(const QUrl& url, QSize pixelSize, Fit fit)
{
    const int height = fit == Fit::Width ? 0 : pixelSize.height();
    return QStringLiteral("%1|%2x%3%4")
        .arg(url.toString(QUrl::FullyEncoded))
        .arg(pixelSize.width())
        .arg(height)
        .arg(fit == Fit::Within ? QStringLiteral("|within") : QString());
}

qint64 ImageStore::decodingBytesPeak() const
{
    return m_decoding->peak();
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
    if (pixelSize.width() <= 0 || (fit != Fit::Width && pixelSize.height() <= 0))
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
    m_loads.insert(key, Load{});
    const PictureLoader::Job job{key, url, pixelSize, fit};
    QMetaObject::invokeMethod(m_loader, [loader = m_loader, job] { loader->load(job); });
}

void ImageStore::fail(const QString& key)
{
    m_loads.remove(key);
    m_failed.insert(key);
    Q_EMIT changed(key);
}

namespace {

// The centred part of `image` with the proportions of `size`, sharing its pixels.
QImage centredCrop(const QImage& image, QSize size)
{
    const QSize part = size.scaled(image.size(), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QPoint at((image.width() - part.width()) / 2, (image.height() - part.height()) / 2);
    const uchar* first = image.constScanLine(at.y()) + at.x() * image.depth() / 8;
    return QImage(first, part.width(), part.height(), image.bytesPerLine(), image.format());
}

}  // namespace

QImage ImageStore::decode(const QByteArray& bytes, QSize pixelSize, Fit fit)
{
    QImage kept;
    return decode(bytes, pixelSize, fit, kept);
}

QImage ImageStore::decode(const QByteArray& bytes, QSize pixelSize, Fit fit, QImage& kept, DecodeBudget* budget)
{
    const PictureDecoder::Probe probe = PictureDecoder::probe(bytes);
    if (probe.kind == PictureDecoder::Kind::None)
        return {};
    const QSize natural = probe.size;
    // A sliver of a picture as wide as asked would be a ribbon of a million pixels:
    // it is fitted within the tallest picture drawn instead.
    if (fit == Fit::Width
        && qint64(natural.height()) * pixelSize.width() > qint64(largestDrawnSide) * natural.width()) {
        fit = Fit::Within;
        pixelSize.setHeight(largestDrawnSide);
    }
    // Read at no less than the size needed (and never less than a pixel); the exact
    // crop and scale follow.
    const QSize target = (fit == Fit::Width ? natural.scaled(pixelSize.width(), INT_MAX, Qt::KeepAspectRatio)
            : fit == Fit::Within            ? natural.scaled(pixelSize, Qt::KeepAspectRatio)
                                            : natural.scaled(pixelSize, Qt::KeepAspectRatioByExpanding))
                             .expandedTo(QSize(1, 1));
    const QSize drawn = fit == Fit::Width ? target : pixelSize;
    DecodeBudget unbounded(std::numeric_limits<qint64>::max());
    const DecodeBudget::Reservation reservation
        = (budget ? *budget : unbounded)
              .reserve(probe.bytesToRead(target) + qint64(drawn.width()) * drawn.height() * 4);
    QImage read = PictureDecoder::read(bytes, probe, target, kept);
    if (read.isNull())
        return {};
    // Cut and scaled as whole 32-bit pixels: a 1-bit or palette picture's middle is no
    // picture of its own (its rows start mid-byte, its colour table stays behind).
    if (read.depth() != 32)
        read.convertTo(read.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // What is returned never shares the kept buffer: the next picture is read into it.
    const bool readIntoKept = !kept.isNull() && read.cacheKey() == kept.cacheKey();
    QImage image;
    if (fit == Fit::Width) {
        image = read.width() != pixelSize.width() ? read.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            : readIntoKept                        ? read.copy()
                                                  : read;
    } else if (fit == Fit::Within) {
        const QSize within = read.size().scaled(pixelSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        image = read.size() != within ? read.scaled(within, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            : readIntoKept            ? read.copy()
                                      : read;
    } else {
        // The crop only points into the read picture, and scaling to the size it
        // already has hands back the same pointer: copied then, or the picture handed
        // out would be drawn (and kept) from memory the next picture is read into.
        const QImage crop = centredCrop(read, pixelSize);
        image = crop.size() == pixelSize ? crop.copy()
                                         : crop.scaled(pixelSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // The formats the screen's pixmaps use, so making the pixmap on the UI thread
    // converts nothing.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}
