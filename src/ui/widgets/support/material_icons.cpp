#include "ui/widgets/support/material_icons.h"

#include <QFontDatabase>

namespace {
const char* const iconFontFile = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

QString iconFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(iconFontFile));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }();
    return family;
}
}  // namespace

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
