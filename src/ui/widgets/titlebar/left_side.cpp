/*
 * Builds the left part of a title bar as one row without margins, in which only the last drag area
 * stretches. The back button follows the history by itself and is refreshed once more at each
 * showing.
 */
#include "ui/widgets/titlebar/left_side.h"

#include "ui/context/app_context.h"
#include "ui/widgets/titlebar/back_button.h"
#include "ui/widgets/titlebar/bar_logo.h"
#include "ui/widgets/titlebar/drag_area.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {
constexpr int logoHeight = 30;
}

LeftSide::LeftSide(const AppContext& context, QList<QWidget*> extras, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(height);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new DragArea(10, this));

    m_back = new BackButton(context.router(), BackButton::Shown::WhenCanGoBack, this);
    row->addWidget(m_back);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("logo"));
    // Drawn at the size it is shown at: nothing to scale on the common screens.
    const qreal dpr = devicePixelRatioF();
    // At a ratio of 1.5 the 60 px picture is scaled down to 45; at 1 and at 2 the height already
    // fits and the scaling is skipped.
    QPixmap picture = QPixmap::fromImage(BarLogo::picture(dpr > 1));
    if (picture.height() != qRound(logoHeight * dpr))
        picture = picture.scaledToHeight(qRound(logoHeight * dpr), Qt::SmoothTransformation);
    picture.setDevicePixelRatio(dpr);
    logo->setPixmap(picture);
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(logo);
    row->addSpacing(8);

    // The layout makes each extra a child of this bar, which then owns it.
    for (QWidget* extra : extras)
        row->addWidget(extra);
    row->addWidget(new DragArea(0, this), 1);
}

void LeftSide::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_back->refresh();
}
