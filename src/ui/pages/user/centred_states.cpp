#include "ui/pages/user/centred_states.h"

#include "ui/context/desk_screen.h"
#include "ui/theme/theme.h"
#include "ui/widgets/support/circular_progress.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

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
    // Plain text shows a message as it came: angle brackets in it are not taken for markup.
    label->setTextFormat(Qt::PlainText);
    label->setMargin(Theme::space::card);
    return label;
}

QWidget* failure(QWidget* parent, QLabel* message, std::function<void()> retry, std::function<void()> openAddress)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("centredFailure"));
    auto* column = new QVBoxLayout(page);
    // Equal stretches here and at the end hold the group at mid-height.
    column->addStretch(1);
    message->setParent(page);
    column->addWidget(message);
    // Two buttons of one size, the one that mends most cases first.
    const auto button = [page](const QString& text, const char* name, Theme::style::Role role) {
        auto* made = new QPushButton(text, page);
        made->setObjectName(QString::fromLatin1(name));
        made->setCursor(Qt::PointingHandCursor);
        made->setMinimumSize(failureButtonWidth, Theme::size::actionButton);
        Theme::style::setRole(*made, role);
        return made;
    };
    auto* again = button(QObject::tr("Try again"), "tryAgain", Theme::style::Role::primary);
    again->setToolTip(DeskKeys::tip(QObject::tr("Ask the library again"), DeskKeys::reload()));
    // The page is the connection's context, so no click reaches the callback once the page is
    // gone; what the callback captures has to live as long as the page.
    QObject::connect(again, &QPushButton::clicked, page, std::move(retry));
    column->addWidget(again, 0, Qt::AlignHCenter);
    // An empty function, the default, leaves the address button out.
    if (openAddress) {
        column->addSpacing(Theme::space::small);
        auto* address = button(QObject::tr("Library address…"), "openLibraryAddress", Theme::style::Role::neutral);
        address->setToolTip(QObject::tr("Check or change where this desk finds the library (Ctrl+,)"));
        QObject::connect(address, &QPushButton::clicked, page, std::move(openAddress));
        column->addWidget(address, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    return page;
}

}  // namespace CentredStates
