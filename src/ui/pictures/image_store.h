#pragma once

#include "core/service/service_settings.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class DecodeBudget;
class PictureLoader;
class QThread;

// The one way the program shows pictures from the network (book covers). A picture
// is downloaded once and kept in a disk cache that lasts across runs, decoded and scaled
// to the size it is drawn at on a worker thread (and kept on disk at that size too, so
// the next start need not decode it), and kept decoded in a bounded memory
// cache, so scrolling back shows it at once and a thousand covers never hold a
// thousand decoded images. Views ask for what to draw and repaint on changed().
// The UI thread neither downloads, decodes nor touches the disk: a loader on a thread
// of its own does (see PictureLoader), and hands over the finished picture.
class ImageStore : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString diskCacheDir;  // empty: no disk cache
        qint64 diskCacheBytes = 200LL * 1024 * 1024;
        // The pictures again as drawn (see DrawnPicture): a later start's first screen
        // shows its covers without decoding them. Four bytes a pixel, so a few hundred
        // covers; the ones drawn most lately stay.
        QString drawnCacheDir;  // empty: none
        qint64 drawnCacheBytes = 64LL * 1024 * 1024;
        // Decoded pictures. The covers in view of a full-screen grid take about 6 MB
        // decoded: about three screens' worth stays decoded, the rest comes back from
        // the disk cache.
        qint64 memoryBytes = 20LL * 1024 * 1024;
        qint64 maxPictureBytes = 16LL * 1024 * 1024;  // larger downloads fail
        // What the pictures being decoded may hold at once (see DecodeBudget): a
        // screenful of very large covers decodes a few at a time.
        qint64 decodingBytes = 96LL * 1024 * 1024;
    };

    // How a picture is fitted to the size asked for.
    enum class Fit {
        Cover,  // fills the size, cropping the longer side
        Width,  // as wide as asked, its height from its own proportions
        Within,  // as large as fits in the size, its proportions kept
    };

    enum class Phase { Loading, Ready, Failed };
    struct Entry {
        Phase phase = Phase::Loading;
        qint64 received = 0;
        qint64 total = -1;  // not known: the reply gave no size
        QPixmap pixmap;

        // Share of the bytes received, or nothing while the total is unknown.
        std::optional<double> fraction() const;
    };

    explicit ImageStore(Options options, QObject* parent = nullptr);
    ~ImageStore() override;

    // The program's options: the disk cache in the user's cache folder ("covers").
    static Options defaults();

    // What to draw for the picture at `url` in `pixelSize` (device pixels); starts
    // loading it when it is neither held nor on its way. A failed picture stays failed.
    Entry request(const QUrl& url, QSize pixelSize, Fit fit = Fit::Cover);
    // The same without starting anything.
    Entry peek(const QUrl& url, QSize pixelSize, Fit fit = Fit::Cover) const;
    static QString keyOf(const QUrl& url, QSize pixelSize, Fit fit);

    // Covers on the library's own origin are fetched trusting its authorities (a
    // library with its own CA); any other picture keeps the system's alone.
    void trustLibrary(const ServiceSettings& library);

    int loadsRunning() const { return int(m_loads.size()); }
    int picturesHeld() const { return m_memory.count(); }
    qint64 memoryBytesHeld() const;
    // The most memory the decoding pictures have held at once (see DecodeBudget).
    qint64 decodingBytesPeak() const;
    const Options& options() const { return m_options; }

    // Decodes bytes to a picture of the size asked for, never reading more of it
    // than that size needs (see PictureDecoder); a null image when they are no
    // picture. Runs on worker threads.
    static QImage decode(const QByteArray& bytes, QSize pixelSize, Fit fit);
    // The same, reading into `kept` where Qt's readers read (its memory is reused
    // when it already has the read's size and format; what is returned never shares
    // it), and waiting for `budget` to have room for what the read holds.
    static QImage decode(
        const QByteArray& bytes, QSize pixelSize, Fit fit, QImage& kept, DecodeBudget* budget = nullptr);

Q_SIGNALS:
    // A picture's progress or outcome changed; views repaint what shows it.
    void changed(const QString& key);

private:
    struct Load {
        qint64 received = 0;
        qint64 total = -1;
    };
    void start(const QString& key, const QUrl& url, QSize pixelSize, Fit fit);
    void fail(const QString& key);

    Options m_options;
    QThread* m_loaderThread;
    std::shared_ptr<DecodeBudget> m_decoding;  // shared with the loader's workers
    PictureLoader* m_loader;  // lives on m_loaderThread
    QCache<QString, QPixmap> m_memory;  // cost in KiB
    QHash<QString, Load> m_loads;  // on their way
    QSet<QString> m_failed;
};
