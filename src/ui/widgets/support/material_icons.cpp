#include "ui/widgets/support/material_icons.h"

#include <QFile>
#include <QFontDatabase>

namespace {
const char* const iconFontFile = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
const char* const packagedFamily = "Material Icons";
const char* const ownFamily = "Desk Icon Font";  // as long as the packaged name: renamed in place

// The font package installs the icons twice, as TrueType and as WOFF2, under one family
// name, and Qt's font list keeps the WOFF2 copy, which FreeType must decompress at every
// start (about 8 ms before the first screen can be drawn). The TrueType file is
// registered under a family name of its own, so that it is the one drawn.
QByteArray withOwnFamilyName(QByteArray font)
{
    const auto u16 = [&font](qsizetype at) {
        return at + 2 <= font.size() ? (quint16(quint8(font[at])) << 8) | quint8(font[at + 1]) : 0;
    };
    const auto u32 = [&](qsizetype at) { return (quint32(u16(at)) << 16) | u16(at + 2); };
    const QByteArray from = packagedFamily, to = ownFamily;
    QByteArray fromWide, toWide;  // the UTF-16BE forms of the Windows and Unicode names
    for (qsizetype i = 0; i < from.size(); ++i) {
        fromWide += '\0' + from.mid(i, 1);
        toWide += '\0' + to.mid(i, 1);
    }
    const int tables = u16(4);
    for (int t = 0; t < tables; ++t) {
        const qsizetype record = 12 + 16 * t;
        if (font.mid(record, 4) != "name")
            continue;
        const qsizetype start = u32(record + 8);
        const qsizetype length = u32(record + 12);
        if (start + length > font.size())
            break;
        // Only the name table's own bytes are touched; both forms have the same length.
        QByteArray names = font.mid(start, length);
        names.replace(fromWide, toWide).replace(from, to);
        font.replace(start, length, names);
    }
    return font;
}

QString iconFamily()
{
    static const QString family = [] {
        QFile file(QString::fromLatin1(iconFontFile));
        const int id = file.open(QIODevice::ReadOnly)
            ? QFontDatabase::addApplicationFontFromData(withOwnFamilyName(file.readAll()))
            : -1;
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString::fromLatin1(packagedFamily) : families.first();
    }();
    return family;
}
}  // namespace

void prepareIconFont()
{
    iconFamily();
}

QFont materialIconFont(int pixelSize)
{
    QFont font(iconFamily());
    font.setPixelSize(pixelSize);
    return font;
}

IconLabel::IconLabel(char16_t glyph, int pixelSize, QColor color, QWidget* parent)
    : QLabel(parent)
    , m_glyph(glyph)
{
    setFont(materialIconFont(pixelSize));
    setAlignment(Qt::AlignCenter);
    setText(QString(QChar(glyph)));
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconLabel::setGlyph(char16_t glyph)
{
    m_glyph = glyph;
    setText(QString(QChar(glyph)));
}
