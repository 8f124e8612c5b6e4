/*
 * Builds and paints a message card whose proportions follow from its own width and the size of its
 * window. For a given width, measure() yields a SnackbarLayout and the heights of the wrapped
 * texts; the size hint, the placing of children and the painting all start from it, which keeps
 * them in agreement. The labels and the close button are child widgets that relayout places on
 * resize and on show, while the card, bubbles and badge are painted beneath them. relayout also
 * masks the widget to the shape that is painted.
 */
#include "ui/widgets/snackbar/awesome_snackbar_content.h"
#include "ui/context/desk_screen.h"

#include "ui/widgets/support/accessible_role.h"
#include "ui/widgets/support/svg_picture.h"

#include <QAccessible>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace {
constexpr double cornerRadius = 20;
const QString closeIconPath = QStringLiteral(":/lib/assets/snackbar/types/failure.svg");

QFont pixelFont(QFont base, double size)
{
    // QFont refuses a pixel size of zero or less, hence the floor of 1: 15.6 becomes 16 and 0.3
    // becomes 1.
    base.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    return base;
}

// The label lets the mouse through to the card. No colour is set here; the object name is what a
// lookup or a style sheet can find it by.
QLabel* whiteLabel(QWidget* parent, const QString& objectName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Plain, left-aligned and wrapped between words: justified lines stretched the gaps
// around an address, and rich text broke the address itself across lines.
void setWrapped(QLabel* label, const QString& text)
{
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setText(text);
}

double wrappedHeight(const QFont& font, double width, const QString& text)
{
    // The rectangle is made very tall so that only the width limits the text. The width is cut to
    // whole pixels, 250.7 to 250, and kept at 1 or more. The font has to be the one relayout gives
    // the label, or the height will not fit.
    const QRect bounds = QFontMetrics(font).boundingRect(
        QRect(0, 0, std::max(1, static_cast<int>(width)), 1 << 20), Qt::TextWordWrap, text);
    return bounds.height();
}
}  // namespace

AwesomeSnackbarContent::AwesomeSnackbarContent(QString title, QString message, ContentType kind,
    std::function<void()> onClose, std::optional<QString> bottom, QWidget* parent)
    : QWidget(parent)
    , m_kind(std::move(kind))
    , m_messageText(std::move(message))
    , m_bottomText(std::move(bottom))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Screen readers meet a card as an alert, named by its title and described by its text.
    setAccessibleRole(this, QAccessible::AlertMessage);
    setAccessibleName(title);
    setAccessibleDescription(m_bottomText ? m_messageText + QLatin1Char('\n') + *m_bottomText : m_messageText);

    m_title = whiteLabel(this, QStringLiteral("title"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_title->setText(title);
    m_message = whiteLabel(this, QStringLiteral("message"));
    setWrapped(m_message, m_messageText);
    // m_bottom stays null without a bottom text. relayout tests the label and measure tests the
    // text, so the two must be set together.
    if (m_bottomText) {
        m_bottom = whiteLabel(this, QStringLiteral("bottom"));
        setWrapped(m_bottom, *m_bottomText);
    }
    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("close"));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setAutoRaise(true);
    m_close->setAccessibleName(tr("Close"));
    m_close->setToolTip(DeskKeys::tip(tr("Close"), DeskKeys::closeCard()));
    m_close->setAccessibleDescription(tr("Close the message \"%1\"").arg(title));
    // The card does not hide or delete itself: a click only calls onClose, and does nothing if
    // none was given.
    connect(m_close, &QToolButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
}

QSize AwesomeSnackbarContent::windowSize() const
{
    const QWidget* w = window();
    // A widget without a parent is its own window, so a card standing alone is measured against
    // its own size.
    return w == this && parentWidget() == nullptr ? size() : w->size();
}

// With a text width of 300 and an icon 20 high the title gets 270. The floor of 1 keeps a very
// narrow layout from passing on a negative width.
double AwesomeSnackbarContent::titleWidth(const SnackbarLayout& layout)
{
    // The × and a gap beside it are kept clear.
    return std::max(1.0, layout.textWidth - 1.5 * layout.closeIconHeight);
}

// Nothing is cached, so each call uses the current font and window size. The title is read back
// from its label, which must therefore exist before the first call.
AwesomeSnackbarContent::Metrics AwesomeSnackbarContent::measure(int width) const
{
    const QSize win = windowSize();
    Metrics m;
    m.layout = SnackbarLayout::compute(width, win.width(), win.height());
    const SnackbarLayout& l = m.layout;
    // A title too long for its line goes on to a second one rather than under the ×.
    m.titleLine = std::max<double>(
        wrappedHeight(pixelFont(font(), l.titleFontSize), titleWidth(l), m_title->text()), l.closeIconHeight);
    const QFont body = pixelFont(font(), l.bodyFontSize);
    m.messageHeight = wrappedHeight(body, l.textWidth, m_messageText);
    if (m_bottomText)
        m.bottomHeight = wrappedHeight(body, l.textWidth, *m_bottomText);
    return m;
}

int AwesomeSnackbarContent::heightForWidth(int width) const
{
    const Metrics m = measure(width);
    // Rounded up so the last row is not cut: a rise of 24.3 and a card of 90.5 make 114.8, which
    // gives 115.
    return static_cast<int>(std::ceil(m.layout.badgeRise + m.cardHeight()));
}

QSize AwesomeSnackbarContent::sizeHint() const
{
    // Asks for the whole width of the window, together with the height that belongs to that width.
    const int width = windowSize().width();
    return {width, heightForWidth(width)};
}

QRectF AwesomeSnackbarContent::cardRect() const
{
    const Metrics m = measure(width());
    return {m.layout.cardX(), m.layout.badgeRise, m.layout.cardWidth(), m.cardHeight()};
}

int AwesomeSnackbarContent::badgeRise() const
{
    return static_cast<int>(std::lround(measure(width()).layout.badgeRise));
}

void AwesomeSnackbarContent::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void AwesomeSnackbarContent::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Repeated here because the window may have changed since the last resize, and the layout
    // depends on its size too.
    relayout();
    // A failure must not be only a red shape: the first showing is announced.
    if (!m_announced) {
        m_announced = true;
        QAccessibleEvent alert(this, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }
}

void AwesomeSnackbarContent::relayout()
{
    const Metrics m = measure(width());
    const SnackbarLayout& l = m.layout;
    const double textX = l.cardX() + l.paddingX + l.textOffset;
    double y = l.badgeRise + l.paddingY;

    const QPixmap closeIcon = svgPixmap(closeIconPath, l.closeIconHeight, {}, devicePixelRatioF());
    // Layout is done in logical pixels, so the device independent size is used: 32 pixels at a
    // ratio of 2 take up 16.
    const QSize closeSize = closeIcon.deviceIndependentSize().toSize();
    m_close->setIcon(QIcon(closeIcon));
    m_close->setIconSize(closeSize);
    const double firstLine = QFontMetrics(pixelFont(font(), l.titleFontSize)).height();
    // Centred on the title's first line even when the title wraps: a 16 high icon beside a 24 high
    // line sits 4 below the top. An icon taller than the line starts at the top instead of above
    // it.
    m_close->setGeometry(QRectF(textX + l.textWidth - closeSize.width(),
        y + std::max(0.0, (std::min<double>(firstLine, m.titleLine) - closeSize.height()) / 2), closeSize.width(),
        closeSize.height())
                             .toRect());

    m_title->setFont(pixelFont(font(), l.titleFontSize));
    m_title->setGeometry(QRectF(textX, y, titleWidth(l), m.titleLine).toRect());
    y += m.titleLine;

    const QFont body = pixelFont(font(), l.bodyFontSize);
    m_message->setFont(body);
    m_message->setGeometry(QRectF(textX, y, l.textWidth, m.messageHeight).toRect());
    y += m.messageHeight;
    if (m_bottom) {
        m_bottom->setFont(body);
        m_bottom->setGeometry(QRectF(textX, y, l.textWidth, m.bottomHeight).toRect());
    }

    // The widget spans the whole band, but only what is drawn takes the pointer: a
    // click beside the card reaches the controls under the band.
    const QRectF card(l.cardX(), l.badgeRise, l.cardWidth(), m.cardHeight());
    const QSizeF badge
        = svgPixmap(QStringLiteral(":/lib/assets/snackbar/back.svg"), l.badgeHeight, {}, devicePixelRatioF())
              .deviceIndependentSize();
    // Rounded outwards to whole pixels, so the mask does not shave off the smoothed edges of the
    // card.
    QRegion shape(card.toAlignedRect());
    // The badge has the same picture, height and position as in paintEvent; if they differed, the
    // mask would cut into it. The bubbles need no part of their own because they are clipped to
    // the card.
    shape += QRectF(QPointF(l.cardAreaX + l.badgeLeft, 0), badge).toAlignedRect();
    setMask(shape);
    update();
}

QColor AwesomeSnackbarContent::darkShade() const
{
    // Lowers the lightness by 0.1 and keeps hue, saturation and alpha: 0.55 becomes 0.45, and 0.04
    // stops at 0.
    const QColor hsl = QColor::fromRgba(m_kind.color).toHsl();
    return QColor::fromHslF(
        hsl.hslHueF(), hsl.hslSaturationF(), std::clamp(hsl.lightnessF() - 0.1f, 0.0f, 1.0f), hsl.alphaF());
}

void AwesomeSnackbarContent::paintEvent(QPaintEvent*)
{
    const Metrics m = measure(width());
    const SnackbarLayout& l = m.layout;
    // The same rectangle that relayout puts in the mask, so a change to one has to be made to the
    // other.
    const QRectF card(l.cardX(), l.badgeRise, l.cardWidth(), m.cardHeight());
    const double dpr = devicePixelRatioF();

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, cornerRadius, cornerRadius);
    painter.fillPath(cardPath, QColor::fromRgba(m_kind.color));

    // Bubbles in the bottom-left corner, their own corner rounded like the card's.
    const QColor shade = darkShade();
    const QPixmap bubbles = svgPixmap(QStringLiteral(":/lib/assets/snackbar/bubbles.svg"), l.bubblesHeight, shade, dpr);
    const QRectF bubblesRect(
        l.cardAreaX + l.bubblesLeft, card.bottom() - l.bubblesHeight, l.bubblesWidth, l.bubblesHeight);
    painter.save();
    painter.setClipPath(cardPath);
    painter.drawPixmap(bubblesRect, bubbles, bubbles.rect());
    // The clip has to end here, because the badge reaches above the card and would lose its upper
    // part.
    painter.restore();

    // The badge rises above the card's top edge and carries the kind's icon.
    const QPixmap badge = svgPixmap(QStringLiteral(":/lib/assets/snackbar/back.svg"), l.badgeHeight, shade, dpr);
    // The badge starts at the widget's top edge and the card lies badgeRise lower. It is drawn
    // after the card so that it covers the card's edge where they overlap.
    const QPointF badgeAt(l.cardAreaX + l.badgeLeft, 0);
    painter.drawPixmap(badgeAt, badge);
    const QPixmap icon = svgPixmap(kindIconPath(m_kind), l.kindIconHeight, {}, dpr);
    const double badgeWidth = badge.deviceIndependentSize().width();
    // Centred across the badge, so a 24 wide icon on a 60 wide badge starts 18 in; the layout
    // gives its distance from the top.
    painter.drawPixmap(
        QPointF(badgeAt.x() + (badgeWidth - icon.deviceIndependentSize().width()) / 2, badgeAt.y() + l.kindIconTop),
        icon);
}
