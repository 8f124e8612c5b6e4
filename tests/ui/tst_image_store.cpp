// The image facility against a real HTTP server on loopback: scaling and cropping,
// failures that keep their place, byte progress, the disk caches across runs (the
// pictures as sent and as drawn), the memory bound, loading that goes on while the UI
// thread is busy.
#include "catalogue_fixtures.h"
#include "fake_server.h"
#include "ui/pictures/drawn_picture.h"
#include "ui/pictures/image_store.h"

#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <functional>

using Phase = ImageStore::Phase;
using Fit = ImageStore::Fit;

// Each test builds its ImageStore as a local and talks to the store only through request, peek and
// its counters. A second store opened on the same cacheDir plays the part of the next run of the
// program: it starts with empty memory, so whatever it shows without a new request to the server
// came from disk.
class ImageStoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeServer> server;
    // Outlives the test: cleanup leaves it, and the next init replaces it, which removes the old
    // folder and everything cached in it.
    std::unique_ptr<QTemporaryDir> cacheDir;

    // Leaves drawnCacheDir at its default. The folder name matters, because one test deletes
    // "covers" by name to take the pictures as sent away.
    ImageStore::Options options(qint64 memoryBytes = 48LL * 1024 * 1024)
    {
        return {.diskCacheDir = cacheDir->filePath(QStringLiteral("covers")), .memoryBytes = memoryBytes};
    }
    // The same, keeping the pictures as drawn too.
    ImageStore::Options withDrawn()
    {
        // The drawn pictures go in a folder beside "covers", not inside it, so a test can delete
        // or damage one cache and leave the other whole.
        ImageStore::Options kept = options();
        kept.drawnCacheDir = cacheDir->filePath(QStringLiteral("covers-drawn"));
        return kept;
    }
    // Every file under `folder`, each changed by `damage`; how many there were (-1:
    // one could not be opened).
    int damageFiles(const QString& folder, const std::function<void(QFile&)>& damage)
    {
        // The search goes into subfolders, so callers need not know how a cache lays out its
        // files. Each QFile is closed at the end of its turn, which puts the damage on disk before
        // a new store opens the folder.
        QDirIterator files(folder, QDir::Files, QDirIterator::Subdirectories);
        int count = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            if (!file.open(QIODevice::ReadWrite))
                return -1;
            damage(file);
            ++count;
        }
        return count;
    }
    QUrl cover(const QString& name) const
    {
        // The name is joined to a path that starts with a slash, so resolving it replaces the
        // whole path of the API root and keeps only its scheme, host and port.
        return server->apiRoot().resolved(QUrl(QStringLiteral("/storage/") + name));
    }

    // Polls with peek while the event loop turns. Settled means no longer Loading, so Failed ends
    // the wait just as Ready does. A timeout marks the test failed but returns only from this
    // helper, and the caller runs on; a test that needs one particular outcome compares the phase
    // itself.
    static void waitSettled(ImageStore& store, const QUrl& url, QSize size, Fit fit = Fit::Cover)
    {
        QTRY_VERIFY_WITH_TIMEOUT(store.peek(url, size, fit).phase != Phase::Loading, 10000);
    }

private Q_SLOTS:
    // Runs before every test and again for every data row, so request counts start from zero and
    // no row finds pictures cached by an earlier one.
    void init()
    {
        server = std::make_unique<FakeServer>();
        cacheDir = std::make_unique<QTemporaryDir>();
    }
    // Qt Test calls this after the test function has returned, so the stores, being locals there,
    // are destroyed before the server they load from.
    void cleanup() { server.reset(); }

    void decodesToTheSizeItIsDrawnAt_data()
    {
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<int>("fit");
        QTest::addColumn<QSize>("expected");
        // Filling 200 x 250 takes the larger of 200/400 and 250/800, which is 0.5. That gives 200
        // x 400, so 150 rows have to go.
        QTest::newRow("cover, taller picture is cropped")
            << QSize(400, 800) << QSize(200, 250) << int(Fit::Cover) << QSize(200, 250);
        // Here the height decides: 200/300 is more than 170/900, the picture becomes 600 x 200,
        // and 430 columns have to go.
        QTest::newRow("cover, wider picture is cropped")
            << QSize(900, 300) << QSize(170, 200) << int(Fit::Cover) << QSize(170, 200);
        // The larger factor is 170/20 = 8.5, giving 170 x 255, so an enlarged picture is cropped
        // too, by 55 rows.
        QTest::newRow("cover, small picture is enlarged")
            << QSize(20, 30) << QSize(170, 200) << int(Fit::Cover) << QSize(170, 200);
        // The height asked for is 0, because with Fit::Width it follows from the picture: 600 *
        // 200 / 400 = 300.
        QTest::newRow("width keeps the proportions")
            << QSize(400, 600) << QSize(200, 0) << int(Fit::Width) << QSize(200, 300);
    }
    void decodesToTheSizeItIsDrawnAt()
    {
        QFETCH(QSize, natural);
        QFETCH(QSize, asked);
        QFETCH(int, fit);
        QFETCH(QSize, expected);
        server->enqueue(
            ScriptedReply{.contentType = "image/png", .body = catalogue::png(natural.width(), natural.height())});
        ImageStore store(options());
        const QUrl url = cover(QStringLiteral("a.png"));
        // The load is asynchronous: the first request for a picture that is not held answers
        // Loading at once, and the result is read later with peek under the same address, size and
        // fit.
        QCOMPARE(store.request(url, asked, Fit(fit)).phase, Phase::Loading);
        waitSettled(store, url, asked, Fit(fit));
        const ImageStore::Entry entry = store.peek(url, asked, Fit(fit));
        QCOMPARE(entry.phase, Phase::Ready);
        QCOMPARE(entry.pixmap.size(), expected);
        QCOMPARE(server->requestCount(), 1);
    }

    void aFailedPictureStaysFailedAndIsNotAskedForAgain_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("address");
        // Read only as none or some. The exact count cannot be compared, since a dropped
        // connection may be retried below the store.
        QTest::addColumn<int>("requests");
        // An empty address stands for the ordinary cover URL on the test server; only the last two
        // rows bring their own.
        QTest::newRow("not found") << ScriptedReply::json(404, catalogue::failure) << QString() << 1;
        QTest::newRow("not a picture") << ScriptedReply{.contentType = "image/png", .body = "<html>no</html>"}
                                       << QString() << 1;
        QTest::newRow("connection dropped") << ScriptedReply::dropped() << QString() << 1;
        QTest::newRow("body cut short") << ScriptedReply{.contentType = "image/png",
            .body = catalogue::png(300, 300),
            .truncateAt = 40} << QString()
                                        << 1;
        QTest::newRow("a local file is never read") << ScriptedReply{} << QStringLiteral("file:///etc/hostname") << 0;
        // QUrl takes this text as a relative address without scheme or host, so there is nothing
        // to connect to and the server must see no request.
        QTest::newRow("no address") << ScriptedReply{} << QStringLiteral("not an address") << 0;
    }
    void aFailedPictureStaysFailedAndIsNotAskedForAgain()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, address);
        QFETCH(int, requests);
        server->enqueue(reply);
        ImageStore store(options());
        const QUrl url = address.isEmpty() ? cover(QStringLiteral("bad.png")) : QUrl(address);
        store.request(url, QSize(100, 100));
        waitSettled(store, url, QSize(100, 100));
        // (The network layer may itself resend a GET once after a dropped connection.)
        const int asked = server->requestCount();
        QCOMPARE(asked > 0, requests > 0);
        // Asking again must answer Failed straight away. If it answered Loading, a view that asks
        // on each repaint would keep sending requests for a picture that cannot be had.
        QCOMPARE(store.request(url, QSize(100, 100)).phase, Phase::Failed);
        // Gives a wrongly started request time to reach the server before the count is compared
        // with the one taken earlier.
        QTest::qWait(50);
        QCOMPARE(server->requestCount(), asked);
        QCOMPARE(store.loadsRunning(), 0);
    }

    void aPictureLargerThanTheLimitFails()
    {
        auto opts = options();
        opts.maxPictureBytes = 1000;
        server->enqueue(ScriptedReply{.contentType = "image/png", .body = QByteArray(5000, 'x')});
        ImageStore store(opts);
        const QUrl url = cover(QStringLiteral("huge.png"));
        store.request(url, QSize(10, 10));
        waitSettled(store, url, QSize(10, 10));
        QCOMPARE(store.peek(url, QSize(10, 10)).phase, Phase::Failed);
    }

    void progressIsTheShareOfBytesOrUnknown_data()
    {
        QTest::addColumn<bool>("omitLength");
        QTest::newRow("size announced: the share received") << false;
        QTest::newRow("no size: unknown, the ring turns") << true;
    }
    void progressIsTheShareOfBytesOrUnknown()
    {
        QFETCH(bool, omitLength);
        // The zeros come after the end of the PNG and do not stop it decoding, as the final Ready
        // shows. They make the body at least 20000 bytes long however well the plain white picture
        // compresses, so the quarter sent before the pause is at least 5000 bytes.
        const QByteArray bytes = catalogue::png(600, 600, Qt::white) + QByteArray(20000, '\0');
        // (Qt reports no progress in the first 100 ms of a request: the reply waits first.)
        server->enqueue(ScriptedReply{.contentType = "image/png",
            .body = bytes,
            .delayMs = 300,
            .omitLength = omitLength,
            .pauseAfter = int(bytes.size() / 4),
            .pauseMs = 1500});
        ImageStore store(options());
        const QUrl url = cover(QStringLiteral("slow.png"));
        store.request(url, QSize(50, 50));
        // Has to catch the download during the 1500 ms pause, when a quarter of the body has been
        // sent and the rest has not.
        QTRY_VERIFY(store.peek(url, QSize(50, 50)).received > 0);
        const ImageStore::Entry midway = store.peek(url, QSize(50, 50));
        QCOMPARE(midway.phase, Phase::Loading);
        if (omitLength) {
            // Without an announced length there is no total to divide by, so the fraction must be
            // empty, not zero, although bytes have been received.
            QVERIFY(!midway.fraction());
        } else {
            QVERIFY(midway.fraction());
            // About 0.25 is expected, from pausing after a quarter of the body. The bounds are
            // wide because the bytes reported need not match the pause exactly.
            QVERIFY2(
                *midway.fraction() > 0.1 && *midway.fraction() < 0.5, qPrintable(QString::number(*midway.fraction())));
        }
        waitSettled(store, url, QSize(50, 50));
        QCOMPARE(store.peek(url, QSize(50, 50)).phase, Phase::Ready);
    }

    void oneDownloadServesEveryoneAskingMeanwhile()
    {
        // The delay holds the reply back, so the five requests below all fall within one download.
        server->enqueue(ScriptedReply{.contentType = "image/png", .body = catalogue::png(100, 100), .delayMs = 200});
        ImageStore store(options());
        const QUrl url = cover(QStringLiteral("shared.png"));
        for (int i = 0; i < 5; ++i)
            store.request(url, QSize(40, 40));
        waitSettled(store, url, QSize(40, 40));
        QCOMPARE(server->requestCount(), 1);
    }

    void theDiskCacheServesTheNextRunWithoutTheNetwork()
    {
        server->enqueue(ScriptedReply{.contentType = "image/png", .body = catalogue::png(120, 160)});
        const QUrl url = cover(QStringLiteral("kept.png"));
        {
            // The inner block matters: the first store is destroyed before the next one opens the
            // same folder.
            ImageStore first(options());
            first.request(url, QSize(60, 80));
            waitSettled(first, url, QSize(60, 80));
            QCOMPARE(first.peek(url, QSize(60, 80)).phase, Phase::Ready);
        }
        QCOMPARE(server->requestCount(), 1);
        ImageStore next(options());
        // Asks for a different size from the first run, so the answer has to be decoded from the
        // kept bytes of the original.
        next.request(url, QSize(30, 40));
        waitSettled(next, url, QSize(30, 40));
        QCOMPARE(next.peek(url, QSize(30, 40)).phase, Phase::Ready);
        QCOMPARE(server->requestCount(), 1);
    }

    void aCoverNotKeptIsAskedForWithoutWaitingForKeptOnesToDecode()
    {
        // Large kept pictures keep the decoding workers busy for a while.
        server->setDefaultReply(ScriptedReply{.contentType = "image/png", .body = catalogue::png(3000, 3000)});
        std::vector<QUrl> kept;
        {
            ImageStore first(options());
            for (int i = 0; i < 3; ++i) {
                kept.push_back(cover(QStringLiteral("large%1.png").arg(i)));
                first.request(kept.back(), QSize(60, 80));
            }
            for (const QUrl& url : kept)
                waitSettled(first, url, QSize(60, 80));
        }
        // Forgets the three downloads of the first run, so that the loop below stops at the first
        // request the second store sends.
        server->clearRequests();
        ImageStore next(options());
        for (const QUrl& url : kept)
            next.request(url, QSize(30, 40));
        // Asked for last, behind three kept pictures of 3000 x 3000, so a store that took its work
        // strictly in turn would reach the network only after decoding them.
        next.request(cover(QStringLiteral("fresh.png")), QSize(30, 40));
        QElapsedTimer waited;
        waited.start();
        // Turns the event loop in steps of 1 ms so that the request is noticed almost as soon as
        // it arrives, while the kept pictures are still being decoded.
        while (server->requestCount() == 0 && waited.elapsed() < 10000)
            QTest::qWait(1);
        QCOMPARE(server->requestCount(), 1);
        // This proves the order. Had the kept pictures settled already, the single request could
        // have been sent after their decoding and the count alone would not tell.
        for (const QUrl& url : kept)
            QCOMPARE(next.peek(url, QSize(30, 40)).phase, Phase::Loading);
    }

    void aDamagedKeptCoverIsFetchedAgain()
    {
        server->setDefaultReply(ScriptedReply{.contentType = "image/png", .body = catalogue::png(120, 160)});
        const QUrl url = cover(QStringLiteral("damaged.png"));
        {
            ImageStore first(options());
            first.request(url, QSize(60, 80));
            waitSettled(first, url, QSize(60, 80));
        }
        // Zero the second half of every kept file: the cache's own header stays
        // readable, the picture does not.
        const int damaged = damageFiles(cacheDir->path(), [](QFile& file) {
            // The length stays as it was, also for an odd size: of 5 bytes, the first 2 are kept
            // and the last 3 zeroed.
            const qint64 size = file.size();
            file.seek(size / 2);
            file.write(QByteArray(size - size / 2, '\0'));
        });
        QCOMPARE(damaged, 1);
        ImageStore next(options());
        next.request(url, QSize(60, 80));
        waitSettled(next, url, QSize(60, 80));
        QCOMPARE(next.peek(url, QSize(60, 80)).phase, Phase::Ready);
        // One request from the first run and one to replace the damaged copy.
        QCOMPARE(server->requestCount(), 2);
    }

    void aPictureDrawnBeforeComesBackWithoutItsOriginal()
    {
        server->setDefaultReply(
            ScriptedReply{.contentType = "image/png", .body = catalogue::png(120, 160, Qt::darkMagenta)});
        const QUrl url = cover(QStringLiteral("drawn.png"));
        {
            ImageStore first(withDrawn());
            first.request(url, QSize(60, 80));
            waitSettled(first, url, QSize(60, 80));
        }
        // Neither the picture as sent nor the network is there for the next run.
        QVERIFY(QDir(cacheDir->filePath(QStringLiteral("covers"))).removeRecursively());
        // From here on a request would bring an error, so a Ready picture can only come from the
        // drawn cache.
        server->setDefaultReply(ScriptedReply{.status = 500});
        ImageStore next(withDrawn());
        next.request(url, QSize(60, 80));
        waitSettled(next, url, QSize(60, 80));
        const ImageStore::Entry entry = next.peek(url, QSize(60, 80));
        QCOMPARE(entry.phase, Phase::Ready);
        QCOMPARE(entry.pixmap.size(), QSize(60, 80));
        QCOMPARE(entry.pixmap.toImage().pixelColor(30, 40), QColor(Qt::darkMagenta));
        // Still the one request of the first run: the drawn picture was found without asking the
        // server.
        QCOMPARE(server->requestCount(), 1);
        // Another size is drawn from the picture as sent, which is gone.
        next.request(url, QSize(30, 40));
        waitSettled(next, url, QSize(30, 40));
        QCOMPARE(next.peek(url, QSize(30, 40)).phase, Phase::Failed);
        // The second request is for the new size. It met the error reply, which is why that size
        // ends as Failed.
        QCOMPARE(server->requestCount(), 2);
    }

    void aDamagedDrawnPictureIsDrawnAgainFromItsOriginal_data()
    {
        QTest::addColumn<bool>("truncate");
        QTest::newRow("cut short") << true;
        QTest::newRow("overwritten") << false;
    }
    void aDamagedDrawnPictureIsDrawnAgainFromItsOriginal()
    {
        QFETCH(bool, truncate);
        server->setDefaultReply(ScriptedReply{.contentType = "image/png", .body = catalogue::png(120, 160, Qt::red)});
        const QUrl url = cover(QStringLiteral("redrawn.png"));
        {
            ImageStore first(withDrawn());
            first.request(url, QSize(60, 80));
            waitSettled(first, url, QSize(60, 80));
        }
        const int damaged = damageFiles(cacheDir->filePath(QStringLiteral("covers-drawn")), [truncate](QFile& file) {
            if (truncate) {
                // Changes the length of the file, while the other branch keeps the length and
                // spoils only the second half. The two rows thus need different checks to be
                // noticed.
                file.resize(file.size() - 7);
            } else {
                file.seek(file.size() / 2);
                file.write(QByteArray(file.size() - file.size() / 2, '\xff'));
            }
        });
        // One picture was drawn at one size, so one file is expected. Any other count would mean
        // the damage missed its target or hit something else.
        QCOMPARE(damaged, 1);
        ImageStore next(withDrawn());
        next.request(url, QSize(60, 80));
        waitSettled(next, url, QSize(60, 80));
        const ImageStore::Entry entry = next.peek(url, QSize(60, 80));
        QCOMPARE(entry.phase, Phase::Ready);
        QCOMPARE(entry.pixmap.toImage().pixelColor(30, 40), QColor(Qt::red));
        // The server would still send a good picture, so only this count shows that the redraw
        // used the original kept on disk.
        QCOMPARE(server->requestCount(), 1);
    }

    void onlyAWholePackedPictureUnpacks_data()
    {
        QImage opaque(3, 2, QImage::Format_RGB32);
        opaque.fill(Qt::darkGreen);
        const QByteArray sound = DrawnPicture::pack(opaque);
        // Overwrites one field of the header, which is 24 bytes of six little-endian 32-bit
        // numbers: index 1 is the version, 2 the width, 3 the height, 4 the format and 5 the
        // checksum. Index 4, for example, is written at byte 16. The change is made in a copy, so
        // `sound` stays whole for the other rows.
        const auto withField = [&sound](int index, quint32 value) {
            QByteArray changed = sound;
            qToLittleEndian<quint32>(value, changed.data() + 4 * index);
            return changed;
        };
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("unpacks");
        QTest::newRow("whole") << sound << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("header only") << sound.left(24) << false;
        QTest::newRow("a byte short") << sound.chopped(1) << false;
        // The zero is a char and not a string literal; a literal would end at its first zero and
        // add nothing.
        QTest::newRow("a byte over") << sound + '\0' << false;
        // The PNG signature is 8 bytes long and replaces the first 8, so the total length is still
        // right and only the start gives the file away.
        QTest::newRow("another file") << QByteArray("\x89PNG\r\n\x1a\n").append(sound.mid(8)) << false;
        QTest::newRow("another version") << withField(1, 2) << false;
        QTest::newRow("no width") << withField(2, 0) << false;
        // At four bytes a pixel, a row this wide takes 0x100000000 bytes, which becomes 0 in
        // 32-bit arithmetic. A size check done in 32 bits could be misled by it.
        QTest::newRow("a width beyond any picture") << withField(2, 0x40000000) << false;
        // The same bits read as a signed 32-bit number are -1, so this row covers a negative
        // height as well as an enormous one.
        QTest::newRow("a height beyond any picture") << withField(3, 0xffffffff) << false;
        QTest::newRow("a format never kept") << withField(4, quint32(QImage::Format_Indexed8)) << false;
        QTest::newRow("no format at all") << withField(4, 0xffffffff) << false;
        QTest::newRow("another checksum") << withField(5, 0) << false;
        QByteArray pixelChanged = sound;
        // Flips the lowest bit of the first byte after the header. Length and header fields stay
        // valid, which leaves the checksum to notice the change.
        pixelChanged[24] = char(pixelChanged[24] ^ 1);
        QTest::newRow("a pixel changed") << pixelChanged << false;
    }
    void onlyAWholePackedPictureUnpacks()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, unpacks);
        const QImage picture = DrawnPicture::unpack(bytes);
        // A null image is how unpack reports bytes it refuses.
        QCOMPARE(!picture.isNull(), unpacks);
        if (unpacks) {
            QCOMPARE(picture.size(), QSize(3, 2));
            QCOMPARE(picture.pixelColor(2, 1), QColor(Qt::darkGreen));
        }
    }

    void aPictureWithTransparencyKeepsIt()
    {
        QImage clear(4, 4, QImage::Format_ARGB32_Premultiplied);
        clear.fill(Qt::transparent);
        // Half-transparent red is the telling pixel: premultiplied it is stored as about (128, 0,
        // 0, 128), so a trip through a format without alpha, or a second multiplication, would
        // change it.
        clear.setPixelColor(1, 1, QColor(255, 0, 0, 128));
        const QImage back = DrawnPicture::unpack(DrawnPicture::pack(clear));
        QCOMPARE(back.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(back, clear);
    }

    void decodedPicturesStayWithinTheMemoryBudget()
    {
        // Each 100 × 100 picture takes about 39 KiB decoded; the budget holds three.
        const qint64 budget = 3 * 100 * 100 * 4 + 1024;
        server->setDefaultReply(ScriptedReply{.contentType = "image/png", .body = catalogue::png(100, 100)});
        ImageStore store(options(budget));
        for (int i = 0; i < 10; ++i) {
            const QUrl url = cover(QStringLiteral("m%1.png").arg(i));
            store.request(url, QSize(100, 100));
            // Waiting for each picture before asking for the next fixes the order of arrival, so
            // m0 is the oldest and m9 the newest.
            waitSettled(store, url, QSize(100, 100));
            QCOMPARE(store.peek(url, QSize(100, 100)).phase, Phase::Ready);
        }
        QVERIFY2(store.memoryBytesHeld() <= budget, qPrintable(QString::number(store.memoryBytesHeld())));
        // Three pictures take 3 * 40000 = 120000 bytes of the 121024 allowed, and a fourth would
        // need 160000. Exactly three also shows that the store does not drop more than it must.
        QCOMPARE(store.picturesHeld(), 3);
        // The newest is held; the oldest comes back from the disk cache, not the network.
        const int asked = server->requestCount();
        const QUrl oldest = cover(QStringLiteral("m0.png"));
        // Loading, not Ready, shows that m0 had really been dropped from memory.
        QCOMPARE(store.request(oldest, QSize(100, 100)).phase, Phase::Loading);
        waitSettled(store, oldest, QSize(100, 100));
        QCOMPARE(store.peek(oldest, QSize(100, 100)).phase, Phase::Ready);
        QCOMPARE(server->requestCount(), asked);
    }

    void aScreenOfHugeCoversDecodesWithinTheBudget()
    {
        // Twenty 5600 x 5600 pictures (125 MB each when read whole) on one screen: each
        // is read no larger than it is drawn, and the decodes together stay within
        // the budget.
        server->setDefaultReply(ScriptedReply{.contentType = "image/png", .body = catalogue::png(5600, 5600)});
        ImageStore::Options small = options();
        // Filling 340 x 510 from a square picture needs 510 x 510 pixels, about 1 MB at four bytes
        // each, so several decodes fit into 16 MiB at once. A single picture read whole would
        // exceed it many times over.
        small.decodingBytes = 16LL * 1024 * 1024;
        ImageStore store(small);
        QList<QUrl> urls;
        for (int i = 0; i < 20; ++i) {
            urls.append(cover(QStringLiteral("huge%1.png").arg(i)));
            store.request(urls.last(), QSize(340, 510));
        }
        // The twenty covers take about 14 MB as drawn, well under the default 48 MiB of options(),
        // so none is dropped before its turn to be checked.
        for (const QUrl& url : std::as_const(urls)) {
            waitSettled(store, url, QSize(340, 510));
            QCOMPARE(store.peek(url, QSize(340, 510)).phase, Phase::Ready);
        }
        // The peak must also be above zero, otherwise a counter that was never updated would pass.
        QVERIFY2(store.decodingBytesPeak() > 0 && store.decodingBytesPeak() <= small.decodingBytes,
            qPrintable(QString::number(store.decodingBytesPeak())));
    }

    void aPictureLargerThanTheBudgetIsDecodedAlone()
    {
        // Read whole (a BMP has no reader that scales), it needs more than the budget:
        // it waits to be alone, and is shown.
        QImage whole(2000, 2000, QImage::Format_RGB888);
        whole.fill(Qt::darkCyan);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(whole.save(&buffer, "BMP"));
        server->setDefaultReply(ScriptedReply{.contentType = "image/bmp", .body = buffer.data()});
        ImageStore::Options small = options();
        // Half of what the picture needs: 2000 * 2000 * 4 is 16000000 bytes against 8388608.
        small.decodingBytes = 8LL * 1024 * 1024;
        ImageStore store(small);
        const QUrl url = cover(QStringLiteral("whole.bmp"));
        store.request(url, QSize(200, 300));
        waitSettled(store, url, QSize(200, 300));
        QCOMPARE(store.peek(url, QSize(200, 300)).phase, Phase::Ready);
        // The peak goes over the budget on purpose here. It shows that the whole picture was
        // counted, and that the budget delays an oversized decode without refusing it.
        QVERIFY(store.decodingBytesPeak() >= 2000LL * 2000 * 4);
    }

    void picturesArriveWhileTheUiThreadIsBusy()
    {
        // Downloading, the disk cache and decoding never wait for the UI thread: after
        // it has been busy for a while, one pass over its events shows every picture.
        server->setDefaultReply(ScriptedReply{.contentType = "image/png", .body = catalogue::png(60, 90)});
        ImageStore store(options());
        QList<QUrl> urls;
        for (int i = 0; i < 6; ++i) {
            urls.append(cover(QStringLiteral("busy%1.png").arg(i)));
            QCOMPARE(store.request(urls.last(), QSize(40, 60)).phase, Phase::Loading);
        }
        // Sleeping turns no event loop on this thread, unlike QTest::qWait, so the downloads and
        // decodes must go on elsewhere. The fake server too must answer without this thread.
        QThread::msleep(2000);  // the UI thread drawing a heavy frame, say
        // One pass only, where other tests use waitSettled: polling would hide a load that needs
        // several turns of the UI thread to finish.
        QCoreApplication::processEvents();
        for (const QUrl& url : std::as_const(urls))
            QCOMPARE(store.peek(url, QSize(40, 60)).phase, Phase::Ready);
        QCOMPARE(server->requestCount(), 6);
    }

    void aCoverIsCutFromTheMiddleOfThePicture_data()
    {
        QTest::addColumn<QSize>("asked");
        // Red, blue and green thirds, across a wide picture or down a tall one: the
        // middle third alone fills a cover of either shape.
        QTest::newRow("wide picture, upright cover") << QSize(170, 200);
        QTest::newRow("wide picture, small cover") << QSize(30, 50);
    }
    void aCoverIsCutFromTheMiddleOfThePicture()
    {
        QFETCH(QSize, asked);
        QImage thirds(900, 300, QImage::Format_RGB32);
        thirds.fill(Qt::blue);
        for (int y = 0; y < thirds.height(); ++y)
            for (int x = 0; x < 300; ++x) {
                // Red fills columns 0 to 299 and green 899 down to 600, which leaves 300 to 599
                // blue.
                thirds.setPixelColor(x, y, Qt::red);
                thirds.setPixelColor(899 - x, y, Qt::green);
            }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(thirds.save(&buffer, "PNG"));
        // For 170 x 200 the picture shrinks to 600 x 200 and columns 215 to 384 are kept, about
        // 323 to 577 of the original, all blue. For 30 x 50 it shrinks to 150 x 50, and the part
        // kept is about 360 to 540.
        const QImage decoded = ImageStore::decode(bytes, asked, Fit::Cover);
        QCOMPARE(decoded.size(), asked);
        // Opposite corners are enough: a cut that slid too far to the left would show red in the
        // first, one too far to the right green in the second.
        for (const QPoint at : {QPoint(0, 0), QPoint(asked.width() - 1, asked.height() - 1)})
            QCOMPARE(decoded.pixelColor(at), QColor(Qt::blue));
    }

    void aCoverCutToItsSizeOwnsItsPixels_data()
    {
        QTest::addColumn<QSize>("asked");
        // The JPEG reader reads 300 x 450 as wide as asked: its middle cut to a cell
        // wider than the picture already has the asked size, and no scaling copies it.
        QTest::newRow("a grid card") << QSize(200, 250);
        QTest::newRow("a wide cell") << QSize(170, 100);
        QTest::newRow("as large") << QSize(300, 450);
    }
    void aCoverCutToItsSizeOwnsItsPixels()
    {
        QFETCH(QSize, asked);
        // The macro has to be a string literal supplied by the build, since it is joined to the
        // file name at compile time.
        QFile file(QStringLiteral(SILVERBROOK_TEST_FIXTURES "/cover-300x450.jpg"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray jpeg = file.readAll();
        QImage read;
        // The last argument is the image the picture is read into. It stays with the caller, so
        // the test can compare its memory with that of the cover.
        const QImage cover = ImageStore::decode(jpeg, asked, Fit::Cover, read);
        QCOMPARE(cover.size(), asked);
        const QColor before = cover.pixelColor(asked.width() / 2, asked.height() / 2);
        // constBits matters here: bits() would detach a shared image into a copy of its own and
        // hide the very sharing being looked for.
        const uchar* const first = read.constBits();
        // The cover's pixels must start outside the block owned by `read`. A cover that was merely
        // a window into that block would start inside it.
        QVERIFY(cover.constBits() < first || cover.constBits() >= first + read.sizeInBytes());
        // The read memory goes: the cover handed out keeps its pixels and packs whole.
        read = QImage();
        QCOMPARE(cover.pixelColor(asked.width() / 2, asked.height() / 2), before);
        QCOMPARE(DrawnPicture::unpack(DrawnPicture::pack(cover)), cover);
    }

    void aReusedReadBufferNeverChangesAnEarlierPicture()
    {
        // Pictures of one size are read into the same memory one after the other;
        // what was handed out before must keep its own pixels.
        QImage read;
        // Asked for at its own size, the picture needs neither cutting nor scaling, the case in
        // which handing out the read memory itself would be easiest.
        const QImage red = ImageStore::decode(catalogue::png(80, 80, Qt::red), QSize(80, 80), Fit::Cover, read);
        // Kept only to compare addresses; it is never read through.
        const uchar* readPixels = read.constBits();
        const QImage green = ImageStore::decode(catalogue::png(80, 80, Qt::green), QSize(80, 80), Fit::Cover, read);
        QCOMPARE(read.constBits(), readPixels);  // the memory was reused
        QCOMPARE(red.pixelColor(40, 40), QColor(Qt::red));
        QCOMPARE(green.pixelColor(40, 40), QColor(Qt::green));
        const QImage smaller = ImageStore::decode(catalogue::png(80, 80, Qt::blue), QSize(40, 40), Fit::Cover, read);
        QCOMPARE(smaller.pixelColor(20, 20), QColor(Qt::blue));
        // Checked once more after the third read, since blue has by now gone through the same
        // `read` image.
        QCOMPARE(green.pixelColor(40, 40), QColor(Qt::green));
    }
};

// Supplies main with the application object that the pixmaps and the event loop need. The moc file
// is included below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(ImageStoreTest)
#include "tst_image_store.moc"
