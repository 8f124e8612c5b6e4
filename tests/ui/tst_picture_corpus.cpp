// The covers people really upload, made here with ImageMagick: every JPEG sampling
// and colour space, EXIF orientations, odd and extreme sizes, 16-bit, palette and
// interlaced PNGs, every kind of WebP, and damaged files. Each goes the whole way a
// cover goes (download, decode at the drawn size, the memory and disk caches, the
// copy kept as drawn, painting) and is drawn with its own colours or shown as "no
// cover"; none may crash. Run under the address sanitizer too (docs/testing.md).
#include "fake_server.h"
#include "ui/pictures/cover_painter.h"
#include "ui/pictures/image_store.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUuid>

using Phase = ImageStore::Phase;
using Fit = ImageStore::Fit;

namespace {

constexpr QRgb blue = 0xff3366cc;  // the corpus's colour, where it has one

// `jpeg` with an EXIF segment saying how it is to be turned (1 to 8).
QByteArray withOrientation(const QByteArray& jpeg, quint8 orientation)
{
    // "Exif", a little-endian TIFF header and one IFD entry: 0x0112, a SHORT.
    QByteArray tiff("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18);
    tiff += char(orientation);
    tiff += QByteArray(7, '\0');  // the value's padding and the next IFD's offset (none)
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xFF);
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

// Red above, blue below, as stored.
QByteArray redOverBlueJpeg()
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return buffer.data();
}

bool near(QColor a, QColor b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

}  // namespace

class PictureCorpusTest : public QObject {
    Q_OBJECT

    QTemporaryDir corpus;
    std::unique_ptr<FakeServer> server;
    QMutex servedLock;  // the server answers on threads of its own
    QHash<QByteArray, QByteArray> served;  // path to bytes

    // Makes `name` with ImageMagick's convert and the arguments given.
    QByteArray make(const QString& name, const QStringList& arguments)
    {
        const QString path = corpus.filePath(name);
        // A last argument such as "PNG48:" names the output's encoding.
        QStringList all = arguments;
        const QString encoding = !all.isEmpty() && all.last().endsWith(u':') ? all.takeLast() : QString();
        QProcess convert;
        convert.setStandardInputFile(QProcess::nullDevice());
        convert.start(QStringLiteral("convert"), all + QStringList{encoding + path});
        if (!convert.waitForFinished(120000) || convert.exitCode() != 0) {
            qWarning() << "convert" << arguments << convert.readAllStandardError();
            return {};
        }
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QUrl serve(const QByteArray& bytes, const QString& name)
    {
        const QString path
            = QStringLiteral("/storage/covers/%1-%2").arg(QUuid::createUuid().toString(QUuid::Id128), name);
        const QMutexLocker lock(&servedLock);
        served.insert(path.toLatin1(), bytes);
        return server->apiRoot().resolved(QUrl(path));
    }

    static void waitSettled(ImageStore& store, const QUrl& url, QSize size, Fit fit)
    {
        QTRY_VERIFY_WITH_TIMEOUT(store.peek(url, size, fit).phase != Phase::Loading, 60000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(corpus.isValid());
        server = std::make_unique<FakeServer>();
        server->setResponder([this](const RecordedRequest& request) {
            const QMutexLocker lock(&servedLock);
            const auto found = served.constFind(request.path);
            if (found == served.cend())
                return ScriptedReply{.status = 404};
            return ScriptedReply{.contentType = "application/octet-stream", .body = *found};
        });
    }
    void cleanupTestCase()
    {
        server.reset();
        // Qt's scaling threads are joined before the process ends: LeakSanitizer's
        // scan at exit has been seen to crash while pool threads were going away.
        QThreadPool::globalInstance()->waitForDone();
    }

    void everyPictureIsDrawnOrShownAsNoCover_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("drawn");
        QTest::addColumn<QColor>("colour");  // in its middle; invalid: not checked
        const QStringList blueCover{QStringLiteral("-size"), QStringLiteral("301x451"), QStringLiteral("xc:#3366cc")};
        const auto add = [&](const char* row, const QString& file, const QStringList& arguments, bool drawn = true,
                             QColor colour = QColor(blue)) {
            const QByteArray bytes = make(file, arguments);
            QVERIFY2(!bytes.isEmpty(), row);
            QTest::newRow(row) << bytes << drawn << colour;
        };
        const auto sampling = [&](const char* factors) {
            return blueCover + QStringList{QStringLiteral("-sampling-factor"), QString::fromLatin1(factors)};
        };
        add("jpeg baseline 4:2:0", "a.jpg", sampling("2x2"));
        add("jpeg baseline 4:2:2", "b.jpg", sampling("2x1"));
        add("jpeg baseline 4:4:4", "c.jpg", sampling("1x1"));
        add("jpeg progressive 4:2:0", "d.jpg", sampling("2x2") + QStringList{"-interlace", "Plane"});
        add("jpeg progressive 4:4:4", "e.jpg", sampling("1x1") + QStringList{"-interlace", "Plane"});
        add("jpeg greyscale", "f.jpg", {"-size", "301x451", "xc:#808080", "-colorspace", "Gray"}, true,
            QColor(0x808080));
        add("jpeg cmyk", "g.jpg", blueCover + QStringList{"-colorspace", "CMYK"});
        add("jpeg progressive cmyk", "h.jpg", blueCover + QStringList{"-colorspace", "CMYK", "-interlace", "Plane"});
        add("jpeg 1x1", "i.jpg", {"-size", "1x1", "xc:#3366cc"});
        add("jpeg 1x999", "j.jpg", {"-size", "1x999", "xc:#3366cc"});
        add("jpeg 999x1", "k.jpg", {"-size", "999x1", "xc:#3366cc"});
        add("jpeg 4000x6000", "l.jpg", {"-size", "4000x6000", "xc:#3366cc", "-quality", "80"});
        add("jpeg 4000x6000 progressive", "m.jpg",
            {"-size", "4000x6000", "gradient:#3366cc-#3366cc", "-interlace", "Plane"});
        add("png 8-bit rgb odd size", "a.png", {"-size", "333x507", "xc:#3366cc", "PNG24:"});
        add("png 8-bit rgba", "b.png", {"-size", "301x451", "xc:#3366cc", "-alpha", "on", "PNG32:"});
        add("png 16-bit rgb", "c.png", {"-size", "301x451", "xc:#3366cc", "-depth", "16", "PNG48:"});
        add("png 16-bit rgba", "d.png", {"-size", "301x451", "xc:#3366cc", "-alpha", "on", "-depth", "16", "PNG64:"});
        add("png palette", "e.png", {"-size", "301x451", "xc:#3366cc", "-colors", "16", "PNG8:"});
        add("png palette with transparency", "f.png",
            {"-size", "301x451", "xc:none", "-fill", "#3366cc", "-draw", "rectangle 60,60 240,390", "PNG8:"});
        add("png greyscale", "g.png", {"-size", "301x451", "xc:#808080", "-colorspace", "Gray", "-depth", "8"}, true,
            QColor(0x808080));
        add("png greyscale 16-bit with alpha", "h.png",
            {"-size", "301x451", "xc:#808080", "-colorspace", "Gray", "-alpha", "on", "-depth", "16"}, true,
            QColor(0x808080));
        add("png 1-bit", "i.png", {"-size", "301x451", "xc:white", "-monochrome"}, true, QColor(Qt::white));
        add("png interlaced", "j.png", {"-size", "301x451", "xc:#3366cc", "-interlace", "PNG"});
        add("png 1x1", "k.png", {"-size", "1x1", "xc:#3366cc", "PNG24:"});
        add("png 4000x6000", "l.png", {"-size", "4000x6000", "xc:#3366cc", "PNG24:"});
        add("png 6320x6320 rgba", "m.png", {"-size", "6320x6320", "xc:#3366cc", "-alpha", "on", "PNG32:"});
        add("webp lossy", "a.webp", blueCover + QStringList{"-quality", "80"});
        add("webp lossless", "b.webp", blueCover + QStringList{"-define", "webp:lossless=true"});
        add("webp with alpha", "c.webp",
            {"-size", "301x451", "xc:none", "-fill", "#3366cc", "-draw", "rectangle 60,60 240,390", "-quality", "80"});
        add("webp lossless with alpha", "d.webp",
            {"-size", "301x451", "xc:none", "-fill", "#3366cc", "-draw", "rectangle 60,60 240,390", "-define",
                "webp:lossless=true"});
        add("webp 1x1", "e.webp", {"-size", "1x1", "xc:#3366cc", "-define", "webp:lossless=true"});
        add("webp 4000x6000", "f.webp", {"-size", "4000x6000", "xc:#3366cc"});

        const QByteArray jpeg = make(QStringLiteral("whole.jpg"), sampling("2x2"));
        const QByteArray png = make(QStringLiteral("whole.png"), blueCover);
        QTest::newRow("jpeg cut in half") << jpeg.left(jpeg.size() / 2) << true << QColor();
        QTest::newRow("jpeg header only") << jpeg.left(200) << false << QColor();
        QTest::newRow("png cut in half") << png.left(png.size() / 2) << false << QColor();
        QTest::newRow("png header only") << png.left(33) << false << QColor();
        QTest::newRow("png signature, then text") << QByteArray("\x89PNG\r\n\x1a\n<html>", 14) << false << QColor();
        QTest::newRow("webp header only") << make(QStringLiteral("h.webp"), blueCover).left(30) << false << QColor();
        QTest::newRow("not a picture") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg'/>") << false << QColor();
        QTest::newRow("empty") << QByteArray() << false << QColor();
    }
    void everyPictureIsDrawnOrShownAsNoCover()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, drawn);
        QFETCH(QColor, colour);
        const QUrl url = serve(bytes, QStringLiteral("cover"));
        QTemporaryDir cache;
        ImageStore::Options options{.diskCacheDir = cache.filePath(QStringLiteral("covers")),
            .drawnCacheDir = cache.filePath(QStringLiteral("covers-drawn"))};
        // A grid card, a wider strip, and the book page's picture as wide as its column.
        const QList<std::pair<QSize, Fit>> sizes{
            {QSize(170, 255), Fit::Cover}, {QSize(320, 180), Fit::Cover}, {QSize(300, 0), Fit::Width}};
        for (int start = 0; start < 2; ++start) {  // the second start finds the drawn copies
            ImageStore store(options);
            for (const auto& [size, fit] : sizes) {
                store.request(url, size, fit);
                waitSettled(store, url, size, fit);
                const ImageStore::Entry entry = store.peek(url, size, fit);
                QCOMPARE(entry.phase, drawn ? Phase::Ready : Phase::Failed);
                QImage canvas(400, 400, QImage::Format_ARGB32_Premultiplied);
                canvas.fill(Qt::white);
                QPainter painter(&canvas);
                CoverPainter::paint(painter, QRectF(10, 10, 170, 255), entry, 8, CoverPainter::All);
                painter.end();
                if (!drawn)
                    continue;
                if (fit == Fit::Cover)
                    QCOMPARE(entry.pixmap.size(), size);
                else  // as wide as asked unless that would make it taller than any screen
                    QVERIFY(entry.pixmap.width() == size.width() || entry.pixmap.height() == 8192);
                if (colour.isValid()) {
                    const QImage picture = entry.pixmap.toImage();
                    const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
                    QVERIFY2(near(middle, colour, 24), qPrintable(middle.name()));
                }
            }
        }
    }

    void aPictureIsTurnedAsItsOrientationSays_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QPoint>("red");  // where red is in a 4 x 4 grid over the picture
        QTest::addColumn<bool>("upright");  // taller than wide
        QTest::newRow("1, as stored") << 1 << QPoint(2, 0) << false;
        QTest::newRow("2, mirrored") << 2 << QPoint(2, 0) << false;
        QTest::newRow("3, half a turn") << 3 << QPoint(2, 3) << false;
        QTest::newRow("4, upside down") << 4 << QPoint(2, 3) << false;
        QTest::newRow("5, transposed") << 5 << QPoint(0, 2) << true;
        QTest::newRow("6, a quarter turn right") << 6 << QPoint(3, 2) << true;
        QTest::newRow("7, transversed") << 7 << QPoint(3, 2) << true;
        QTest::newRow("8, a quarter turn left") << 8 << QPoint(0, 2) << true;
    }
    void aPictureIsTurnedAsItsOrientationSays()
    {
        QFETCH(int, orientation);
        QFETCH(QPoint, red);
        QFETCH(bool, upright);
        const QByteArray jpeg = withOrientation(redOverBlueJpeg(), quint8(orientation));
        // Drawn as large as fits, at a quarter of its size: the JPEG reader scales it.
        const QImage picture = ImageStore::decode(jpeg, QSize(30, 30), Fit::Within);
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.height() > picture.width(), upright);
        QCOMPARE(std::max(picture.width(), picture.height()), 30);
        const auto at = [&](QPoint cell) {
            return picture.pixelColor(
                (2 * cell.x() + 1) * picture.width() / 8, (2 * cell.y() + 1) * picture.height() / 8);
        };
        QVERIFY2(near(at(red), Qt::red, 60), qPrintable(at(red).name()));
        const QPoint opposite(3 - red.x(), 3 - red.y());
        QVERIFY2(near(at(opposite), Qt::blue, 60), qPrintable(at(opposite).name()));
    }
};

QTEST_MAIN(PictureCorpusTest)
#include "tst_picture_corpus.moc"
