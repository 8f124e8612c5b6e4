#include "ui/pages/user/centred_states.h"

#include "ui/theme/theme.h"
#include "ui/widgets/support/circular_progress.h"

#include <QGridLayout>
#include <QLabel>

namespace CentredStates {

QWidget* progress(QWidget* parent)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("centredProgress"));
    auto* grid = new QGridLayout(page);
    grid->addWidget(
        new CircularProgress(progressDiameter, progressStroke, Theme::color::of(Theme::color::accent), page), 0, 0,
        Qt::AlignCenter);
    return page;
}

QLabel* message(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QStringLiteral("centredMessage"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setMargin(Theme::space::card);
    return label;
}

}  // namespace CentredStates
