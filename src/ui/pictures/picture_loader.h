#pragma once

#include "core/service/network_policy.h"
#include "ui/pictures/image_store.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <memory>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QTimer;
class CoverDiskCache;
class ReadBuffers;
class DecodeBudget;

// The image store's hands: finds a picture already drawn at the size asked for, or
// finds it in the disk cache or downloads it and decodes it to that size (and keeps
// it as drawn for the next time). It lives on a thread of its own, so that pictures
// keep arriving and decoding while the UI thread is busy drawing (a first screen,
// a scroll); only the finished picture goes to the UI thread. Decoding runs on a
// pool that leaves one core to the UI thread.
// Every function is called on the loader's own thread.
class PictureLoader : public QObject {
    Q_OBJECT
public:
    struct Job {
        QString key;
        QUrl url;
        QSize pixelSize;
        ImageStore::Fit fit = ImageStore::Fit::Cover;
    };

    PictureLoader(const ImageStore::Options& options, std::shared_ptr<DecodeBudget> decoding);
    ~PictureLoader() override;

    // First thing on the loader's thread, before any load.
    void openDiskCache();
    void trustLibrary(const ServiceSettings& library);
    void load(const Job& job);

Q_SIGNALS:
    void progressed(const QString& key, qint64 received, qint64 total);
    void loaded(const QString& key, const QImage& picture);
    void failed(const QString& key);

private:
    QNetworkAccessManager& network();
    void download(const Job& job);
    void finishDownload(const Job& job, GuardedReply* reply);
    // Runs `work` (bytes to picture) on the pool, then `done` with its picture here.
    void decodeLater(std::function<QImage()> work, std::function<void(QImage)> done);
    // Hands over a freshly decoded picture and keeps it, as drawn, for the disk.
    void deliverDecoded(const Job& job, const QImage& picture);
    void writeDrawn();  // what deliverDecoded kept, on the writer
    void workStarted();
    void workEnded();

    ImageStore::Options m_options;
    ServiceSettings m_library;
    QNetworkAccessManager* m_network = nullptr;  // made on this thread, on first use
    std::shared_ptr<CoverDiskCache> m_disk;  // shared with running workers; null: none
    std::shared_ptr<CoverDiskCache> m_drawn;  // pictures as drawn; the same
    std::vector<std::pair<QUrl, QImage>> m_drawnWaiting;  // to be written to m_drawn
    std::shared_ptr<ReadBuffers> m_readBuffers;  // shared with running workers
    std::shared_ptr<DecodeBudget> m_decoding;  // the same
    QThreadPool m_workers;  // its work touches nothing of this object
    QThreadPool m_writer;  // writes drawn pictures, one thread; never cleared
    QHash<QString, QPointer<GuardedReply>> m_downloads;
    int m_working = 0;  // pictures being read, downloaded or decoded
    QTimer* m_settled = nullptr;  // a quiet while after the last picture: return the freed memory
};
