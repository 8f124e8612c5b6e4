#include "ui/pictures/picture_loader.h"

#include "ui/pictures/cover_disk_cache.h"
#include "ui/pictures/decode_budget.h"
#include "ui/pictures/drawn_picture.h"
#include "ui/pictures/picture_memory.h"

#include <QFutureWatcher>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <cstddef>
#include <vector>

// The whole pictures as read, before they are fitted, kept for the next pictures
// while a burst of them is being decoded: a fresh picture-sized mapping faults in
// page by page, which on some machines costs more than the decoding itself. Shared
// by the workers; emptied when the burst is over.
class ReadBuffers {
public:
    QImage take()
    {
        const QMutexLocker lock(&m_lock);
        if (m_free.empty())
            return {};
        QImage buffer = std::move(m_free.back());
        m_free.pop_back();
        return buffer;
    }

    void give(QImage buffer)
    {
        constexpr qsizetype largestKept = 8 * 1024 * 1024;
        if (buffer.isNull() || buffer.sizeInBytes() > largestKept)
            return;
        const QMutexLocker lock(&m_lock);
        m_free.push_back(std::move(buffer));
    }

    void clear()
    {
        std::vector<QImage> freed;
        const QMutexLocker lock(&m_lock);
        freed.swap(m_free);
    }

private:
    QMutex m_lock;
    std::vector<QImage> m_free;
};

namespace {
constexpr int settledMs = 2000;
constexpr int idleThreadMs = 1000;
// Drawn pictures wait to be written until their burst is over (the screen waits for
// the burst, not for the disk), but no more than this many: a long scroll is one
// long burst.
constexpr std::size_t drawnWaitingMost = 16;

// Decodes with a buffer from `buffers` and hands it back for the next picture.
QImage decodeWith(ReadBuffers& buffers, DecodeBudget& budget, const QByteArray& bytes, const PictureLoader::Job& job)
{
    QImage read = buffers.take();
    QImage picture = ImageStore::decode(bytes, job.pixelSize, job.fit, read, &budget);
    buffers.give(std::move(read));
    return picture;
}
}  // namespace

PictureLoader::PictureLoader(const ImageStore::Options& options, std::shared_ptr<DecodeBudget> decoding)
    : m_options(options)
    , m_readBuffers(std::make_shared<ReadBuffers>())
    , m_decoding(std::move(decoding))
{
    // The first burst, the first screen's covers, is decoded on every core: the
    // screen waits for them, and it is usually over before anything is scrolled.
    // Later bursts come as a grid scrolls; with every core decoding then, the UI
    // thread would wait for one in the middle of a frame, so from the first moment
    // with nothing left to do the pool keeps one core free (workEnded).
    m_workers.setMaxThreadCount(QThread::idealThreadCount());
    m_writer.setMaxThreadCount(1);
    // A burst's threads leave soon after it, rather than after Qt's 30 s, and give
    // back their stacks; the next burst starts them again in microseconds. Qt's own
    // pool is told the same: the decoding's image conversions spread over it.
    for (QThreadPool* pool : {&m_workers, &m_writer, QThreadPool::globalInstance()})
        pool->setExpiryTimeout(idleThreadMs);
}

PictureLoader::~PictureLoader()
{
    m_workers.clear();
    for (const QPointer<GuardedReply>& reply : std::as_const(m_downloads)) {
        if (reply) {
            reply->disconnect(this);
            reply->cancel();
        }
    }
    m_workers.waitForDone();
    // Pictures drawn moments ago are written now: the next start shows them at once.
    writeDrawn();
    m_writer.waitForDone();
}

void PictureLoader::openDiskCache()
{
    // Making its folders takes a few file system calls: here rather than on the UI
    // thread, which makes this loader while it builds the first window.
    if (!m_disk && !m_options.diskCacheDir.isEmpty())
        m_disk = std::make_shared<CoverDiskCache>(m_options.diskCacheDir, m_options.diskCacheBytes);
    if (!m_drawn && !m_options.drawnCacheDir.isEmpty())
        m_drawn = std::make_shared<CoverDiskCache>(m_options.drawnCacheDir, m_options.drawnCacheBytes);
}

void PictureLoader::trustLibrary(const ServiceSettings& library)
{
    m_library = library;
}

QNetworkAccessManager& PictureLoader::network()
{
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
    }
    return *m_network;
}

void PictureLoader::load(const Job& job)
{
    // Drawn at this size before: a copy, no decoding.
    if (m_drawn) {
        const QUrl drawnKey = DrawnPicture::keyOf(job.url, job.pixelSize, job.fit);
        const QByteArray drawn = m_drawn->read(drawnKey);
        if (!drawn.isEmpty()) {
            const QImage picture = DrawnPicture::unpack(drawn);
            if (!picture.isNull()) {
                Q_EMIT loaded(job.key, picture);
                return;
            }
            m_drawn->remove(drawnKey);  // damaged
        }
    }
    // A cover kept from an earlier load needs no network at all. (The disk cache is
    // filled and read here rather than by the network manager, whose HTTP freshness
    // rules would refetch every cover the service sends without expiry headers;
    // covers are stored under new names when they change.) It is looked for at once,
    // on this thread: on a first run nothing is kept, and a download must not wait
    // behind the decoding of other pictures only to learn that.
    const QByteArray kept = m_disk ? m_disk->read(job.url) : QByteArray();
    if (kept.isEmpty()) {
        download(job);
        return;
    }
    workStarted();
    decodeLater(
        [disk = m_disk, buffers = m_readBuffers, budget = m_decoding, job, kept] {
            QImage picture = decodeWith(*buffers, *budget, kept, job);
            if (picture.isNull())
                disk->remove(job.url);  // damaged
            return picture;
        },
        [this, job](QImage picture) {
            if (picture.isNull())
                download(job);  // kept damaged
            else
                deliverDecoded(job, picture);
            workEnded();
        });
}

void PictureLoader::download(const Job& job)
{
    QNetworkRequest request(job.url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    NetworkPolicy::prepare(request, m_library);
    NetworkPolicy::Limits limits;
    limits.maxBytes = m_options.maxPictureBytes;
    auto* reply = new GuardedReply(network().get(request), limits, this);
    m_downloads.insert(job.key, reply);
    workStarted();
    connect(reply, &GuardedReply::progressed, this,
        [this, key = job.key](qint64 received, qint64 total) { Q_EMIT progressed(key, received, total); });
    connect(reply, &GuardedReply::ended, this, [this, job, reply] { finishDownload(job, reply); });
}

void PictureLoader::finishDownload(const Job& job, GuardedReply* reply)
{
    reply->deleteLater();
    m_downloads.remove(job.key);
    const int status = reply->status();
    if (reply->end() != GuardedReply::End::Answered || status < 200 || status > 299) {
        Q_EMIT failed(job.key);
        workEnded();
        return;
    }
    decodeLater(
        [disk = m_disk, buffers = m_readBuffers, budget = m_decoding, job, bytes = reply->takeBody()] {
            QImage picture = decodeWith(*buffers, *budget, bytes, job);
            if (disk && !picture.isNull())
                disk->write(job.url, bytes);
            return picture;
        },
        [this, job](QImage picture) {
            if (picture.isNull())
                Q_EMIT failed(job.key);
            else
                deliverDecoded(job, picture);
            workEnded();
        });
}

void PictureLoader::decodeLater(std::function<QImage()> work, std::function<void(QImage)> done)
{
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->future().takeResult());
    });
    watcher->setFuture(QtConcurrent::run(&m_workers, std::move(work)));
}

void PictureLoader::deliverDecoded(const Job& job, const QImage& picture)
{
    Q_EMIT loaded(job.key, picture);
    if (!m_drawn)
        return;
    m_drawnWaiting.push_back({DrawnPicture::keyOf(job.url, job.pixelSize, job.fit), picture});
    if (m_drawnWaiting.size() >= drawnWaitingMost)
        writeDrawn();
}

void PictureLoader::writeDrawn()
{
    if (m_drawnWaiting.empty())
        return;
    m_writer.start([drawn = m_drawn, pictures = std::exchange(m_drawnWaiting, {})] {
        for (const auto& [key, picture] : pictures)
            drawn->write(key, DrawnPicture::pack(picture));
    });
}

void PictureLoader::workStarted()
{
    ++m_working;
    if (m_settled)
        m_settled->stop();
}

void PictureLoader::workEnded()
{
    if (--m_working > 0)
        return;
    m_workers.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
    m_readBuffers->clear();
    writeDrawn();
    if (!m_settled) {
        m_settled = new QTimer(this);
        m_settled->setSingleShot(true);
        m_settled->setInterval(settledMs);
        connect(m_settled, &QTimer::timeout, this, [this] {
            if (m_working == 0)
                m_workers.start(&returnFreePictureMemory);
        });
    }
    m_settled->start();
}
