/*
 * Paints a vertical navigation rail and keeps it in step with a SidebarController and the router.
 * A tap asks the router to move and then records the index in the controller; a route change comes
 * back through selectRouteShown, which finds the matching item and hands its index to the
 * controller. The check marks are set from the controller's index. A change of the extended flag
 * animates m_extension between 0 and 1, and the rail's width, margins, corner radius and child
 * positions all follow from that one value.
 */
#include "ui/widgets/sidebar/sidebar.h"

#include "cubit/capabilities/capabilities_cubit.h"
#include "routes/router.h"
#include "routes/sidebar_controller.h"
#include "ui/theme/theme.h"
#include "ui/widgets/sidebar/sidebar_colors.h"
#include "ui/widgets/sidebar/sidebar_items.h"
#include "ui/widgets/support/material_icons.h"

#include <QAbstractButton>
#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVariantAnimation>

namespace shell = Theme::adminShell;

namespace {

// Where an icon sits inside an item: centred in the narrow rail, and kept there when
// the rail widens so the icons do not jump while the labels appear.
constexpr int iconLeft = (shell::railNarrowWidth - 2 * shell::railItemInset - shell::railIconSize) / 2;

// The item width in a settled narrow rail; RailItem paints its label only when it is wider than
// this.
constexpr int narrowItemWidth = shell::railNarrowWidth - 2 * shell::railItemInset;

qreal lerp(qreal from, qreal to, qreal t)
{
    return from + (to - from) * t;
}

// One checkable entry that paints itself. Its shadow follows the toggled signal, so it comes and
// goes with the check mark whether a tap or refreshSelection changed it.
class RailItem : public QAbstractButton {
public:
    RailItem(const SidebarItem& item, QWidget* parent)
        : QAbstractButton(parent)
        , m_icon(item.icon)
    {
        setText(item.label);
        setAccessibleName(text());
        setObjectName(QStringLiteral("m_sidebarItem") + text());
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setBlurRadius(shell::selectedShadowBlur);
        shadow->setOffset(0, 0);
        shadow->setColor(Theme::color::of(Theme::color::sidebarItemShadow));
        shadow->setEnabled(false);
        setGraphicsEffect(shadow);
        connect(this, &QAbstractButton::toggled, this, [shadow](bool on) { shadow->setEnabled(on); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half a pixel in on each side, so the one pixel outline lies wholly inside the widget.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath path;
        path.addRoundedRect(box, Theme::radius::appBar, Theme::radius::appBar);
        if (isChecked()) {
            QLinearGradient gradient(box.topLeft(), box.topRight());
            gradient.setColorAt(0, Theme::color::of(Theme::color::sidebarSelectedStart));
            gradient.setColorAt(1, Theme::color::of(Theme::color::sidebarSelectedEnd));
            painter.fillPath(path, gradient);
            painter.setPen(QPen(Theme::color::of(shell::selectedBorder), 1));
        } else {
            if (underMouse())
                painter.fillPath(path, Theme::color::of(Theme::color::subtleHover));
            // The rail's own fill colour, so the outline of an unselected item blends into the
            // rail behind it.
            painter.setPen(QPen(Theme::color::of(Theme::color::sidebarRail), 1));
        }
        painter.drawPath(path);

        const QColor white = Theme::color::of(Theme::color::white);
        painter.setPen(white);
        painter.setFont(materialIconFont(shell::railIconSize));
        const QRect iconBox(iconLeft, (height() - shell::railIconSize) / 2, shell::railIconSize, shell::railIconSize);
        painter.drawText(iconBox, Qt::AlignCenter, QString(QChar(m_icon)));

        // Measured from the fixed icon position and not from the width, so the label stays in
        // place while the widening item uncovers it.
        const int labelLeft = iconLeft + shell::railLabelInset;
        // Narrow items show the icon alone; labels appear as the rail widens.
        if (width() > narrowItemWidth) {
            painter.setFont(font());
            painter.setClipRect(rect());
            painter.drawText(
                QRect(labelLeft, 0, width() - labelLeft, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        }
    }

private:
    char16_t m_icon;
};

// The extend/narrow switch at the foot of the rail.
class RailToggle : public QAbstractButton {
public:
    explicit RailToggle(QWidget* parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("sidebarToggle"));
        setCursor(Qt::PointingHandCursor);
    }
    // Changes only the arrow and the accessible name. The rail's width is moved by
    // Sidebar::animateTo, which calls this first.
    void setExtended(bool extended)
    {
        m_extended = extended;
        setAccessibleName(extended ? QStringLiteral("Collapse sidebar") : QStringLiteral("Extend sidebar"));
        update();
    }
    bool extended() const { return m_extended; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Theme::color::of(Theme::color::white));
        painter.setFont(materialIconFont(shell::railIconSize));
        // Extended: a left arrow at the right end; narrow: a right arrow in the middle.
        const QRect box = m_extended ? rect().adjusted(0, 0, -iconLeft, 0) : rect();
        const Qt::Alignment align = m_extended ? (Qt::AlignRight | Qt::AlignVCenter) : Qt::AlignCenter;
        painter.drawText(box, align, QString(QChar(m_extended ? MaterialIcon::arrowBack : MaterialIcon::arrowForward)));
    }

private:
    bool m_extended = true;
};

}  // namespace

Sidebar::Sidebar(SidebarController& controller, Router& router, QList<SidebarItem> items, QWidget* parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_router(router)
    , m_entries(std::move(items))
    , m_extension(controller.isExtended() ? 1.0 : 0.0)
{
    setObjectName(QStringLiteral("sidebar"));
    setAttribute(Qt::WA_StyledBackground, false);
    for (int i = 0; i < int(m_entries.size()); ++i) {
        auto* item = new RailItem(m_entries[i], this);
        // A checkable button flips its own check mark before clicked is sent, so tapping the
        // selected item would clear it. The marks are therefore set again from the controller in
        // tapItem.
        connect(item, &QAbstractButton::clicked, this, [this, i] { tapItem(i); });
        // Entries that need circulation start hidden until showOffered says otherwise. They still
        // get a button, so one index fits both m_entries and m_items.
        item->setVisible(!m_entries[i].needsCirculation);
        m_items.append(item);
    }
    auto* toggle = new RailToggle(this);
    toggle->setExtended(controller.isExtended());
    // The click changes only the shared controller. This rail then follows through
    // extendedChanged, as does another rail on the same controller.
    connect(toggle, &QAbstractButton::clicked, this, [this] { m_controller.setExtended(!m_controller.isExtended()); });
    m_toggle = toggle;

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(shell::railAnimationMs);
    m_animation->setEasingCurve(QEasingCurve::InOutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
        [this](const QVariant& value) { setExtension(value.toReal()); });

    connect(&controller, &SidebarController::selectedIndexChanged, this, &Sidebar::refreshSelection);
    connect(&router, &Router::historyChanged, this, &Sidebar::selectRouteShown);
    selectRouteShown();
    connect(&controller, &SidebarController::extendedChanged, this, &Sidebar::animateTo);

    // The route may match no item, in which case selectRouteShown selects nothing, so the check
    // marks are set here in any case.
    refreshSelection();
    // Gives the rail its first width without an animation. It has to come after the toggle is
    // made, because placeChildren uses m_toggle.
    setExtension(m_extension);
}

QAbstractButton* Sidebar::itemButton(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

int Sidebar::outerWidth(bool extended)
{
    // One margin when extended and two when narrow, matching the space railRect leaves free at the
    // sides.
    return extended ? shell::railExtendedWidth + shell::railMargin : shell::railNarrowWidth + 2 * shell::railMargin;
}

void Sidebar::followCapabilities(CapabilitiesCubit& capabilities)
{
    connect(&capabilities, &CubitBase::stateChanged, this,
        [this, &capabilities] { showOffered(capabilities.hasCirculation()); });
    // Applies what is known now. The connection is made before ensureKnown is called, so an answer
    // that arrives at once is not missed.
    showOffered(capabilities.hasCirculation());
    capabilities.ensureKnown();
}

void Sidebar::showOffered(bool circulation)
{
    for (int i = 0; i < m_items.size(); ++i)
        if (m_entries[i].needsCirculation)
            m_items[i]->setVisible(circulation);
    // Hidden items take up no room, so the ones below them have to move when an entry appears or
    // goes.
    placeChildren();
}

void Sidebar::tapItem(int index)
{
    // A tap selects once the move is allowed (a changed form may keep the person where
    // they are), before the route shown follows. The router may replace the screen holding this
    // rail, so nothing of it is used after asking the router to move.
    QPointer<Sidebar> self(this);
    // The callback may run after this rail is gone, so it reaches the rail and the controller
    // through guarded pointers and takes its own copy of the path.
    QPointer<SidebarController> controller(&m_controller);
    Router* router = &m_router;
    const QString path = m_entries[index].path;
    m_router.leaveThen([self, controller, router, path, index] {
        router->navigateToUnasked(path);
        // If the move itself emits historyChanged, selectRouteShown has already picked an item by
        // path. Selecting afterwards makes the tapped item the final choice, for example when two
        // items share a path.
        if (controller)
            controller->selectIndex(index);
        if (self) {
            self->refreshSelection();  // the controller may already hold this index
            Q_EMIT self->itemTapped(index);
        }
    });
    refreshSelection();  // a declined move leaves the item as it was
}

void Sidebar::selectRouteShown()
{
    // The item whose path the shown route is, or lies under ("/admin/users/3/edit" is
    // Users); the longest such path wins. A path under no item keeps the selection.
    QString path = m_router.currentPath();
    // The bare path is replaced by the landing path, so that the item of the landing page is
    // selected.
    if (path == QStringLiteral("/admin"))
        path = m_router.routes().adminLandingPath();
    int best = -1;
    qsizetype bestLength = 0;
    for (int i = 0; i < m_entries.size(); ++i) {
        const QString& itemPath = m_entries[i].path;
        // The added slash keeps an item at "/admin/users" from claiming "/admin/users-old".
        const bool under = path == itemPath || path.startsWith(itemPath + QLatin1Char('/'));
        // For "/admin/users/roles/2", items at "/admin/users" (12 characters) and
        // "/admin/users/roles" (18) both match and the second wins. The comparison is strict, so
        // of two equal paths the first stays, and an item with an empty path is not chosen.
        if (under && itemPath.size() > bestLength) {
            best = i;
            bestLength = itemPath.size();
        }
    }
    if (best >= 0)
        m_controller.selectIndex(best);
}

void Sidebar::refreshSelection()
{
    // setChecked does not emit clicked, so this cannot lead back into tapItem. An index outside
    // the list leaves all items unchecked.
    for (int i = 0; i < m_items.size(); ++i)
        m_items[i]->setChecked(i == m_controller.selectedIndex());
}

void Sidebar::animateTo(bool extended)
{
    static_cast<RailToggle*>(m_toggle)->setExtended(extended);
    // Stopped before the hidden case as well, since a running animation would overwrite the
    // extension set there.
    m_animation->stop();
    // A rail that is not on screen takes its final width at once, so it is already right when it
    // is shown.
    if (!isVisible()) {
        setExtension(extended ? 1.0 : 0.0);
        return;
    }
    // Starts from where the rail is now, so a toggle halfway turns round without a jump: stopped
    // at 0.4 while widening, it runs from 0.4 back to 0.
    m_animation->setStartValue(m_extension);
    m_animation->setEndValue(extended ? 1.0 : 0.0);
    m_animation->start();
}

void Sidebar::setExtension(qreal extension)
{
    m_extension = extension;
    const int width = qRound(lerp(outerWidth(false), outerWidth(true), extension));
    setFixedWidth(width);
    // Called directly because the rounded width can stay the same between two steps, giving no
    // resize event, while the margins still move.
    placeChildren();
    update();
}

QRectF Sidebar::railRect() const
{
    // Extended: a margin on the right only; narrow: a margin all round.
    const qreal narrowMargin = lerp(shell::railMargin, 0, m_extension);
    // The left, top and bottom margins close as the rail extends, being half of railMargin at 0.5,
    // while the right one stays.
    return QRectF(rect()).adjusted(narrowMargin, narrowMargin, -shell::railMargin, -narrowMargin);
}

void Sidebar::placeChildren()
{
    const QRect rail = railRect().toRect();
    const int inset = shell::railItemInset;
    int y = rail.top() + inset;
    for (QAbstractButton* item : m_items) {
        // Asks for isHidden and not for visibility: before the rail itself is shown, none of its
        // children count as visible and none would be placed.
        if (item->isHidden())
            continue;
        item->setGeometry(rail.left() + inset, y, rail.width() - 2 * inset, shell::railItemHeight);
        y += shell::railItemHeight + shell::railItemSpacing;
    }
    // The 1 is added because QRect::bottom() is top + height - 1. In a rail from 0 with height
    // 600, an inset of 8 and a toggle 40 high, the toggle starts at 599 - 8 - 40 + 1 = 552 and
    // ends 8 pixels above the rail's lower edge.
    m_toggle->setGeometry(rail.left() + inset, rail.bottom() - inset - shell::railToggleHeight + 1,
        rail.width() - 2 * inset, shell::railToggleHeight);
}

void Sidebar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void Sidebar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF rail = railRect();
    // The corners lose their rounding as the margins close; fully extended, the rail is square and
    // touches the widget's left, top and bottom edges.
    const qreal radius = lerp(Theme::radius::sidebarNarrow, 0, m_extension);
    QPainterPath path;
    path.addRoundedRect(rail, radius, radius);
    painter.fillPath(path, Theme::color::of(Theme::color::sidebarRail));

    // The rule sits right above the toggle button.
    const qreal ruleY = m_toggle->geometry().top() - shell::railItemSpacing;
    // Placed from the toggle's geometry, so the rule moves with the button and relies on
    // placeChildren having run.
    painter.fillRect(QRectF(rail.left() + shell::railItemInset, ruleY, rail.width() - 2 * shell::railItemInset,
                         SidebarColors::dividerThickness),
        SidebarColors::divider());
}
