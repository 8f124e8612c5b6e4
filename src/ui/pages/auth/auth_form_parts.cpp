/*
 * Makes the themed buttons and the question row for the account forms; connecting the buttons and
 * placing the results is left to the caller.
 */
#include "ui/pages/auth/auth_form_parts.h"

#include "ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace AuthFormParts {

QPushButton* wideButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFixedHeight(Theme::size::actionButton);
    button->setCursor(Qt::PointingHandCursor);
    // Takes all the width its layout offers, while the height stays as set above.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Theme::style::setRole(*button, Theme::style::Role::primary);
    return button;
}

QPushButton* textButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    Theme::style::setRole(*button, Theme::style::Role::link);
    return button;
}

// The row has no parent yet: the caller must add it to a layout. The stretch pushes the answer to
// the right edge.
QHBoxLayout* questionRow(const QString& question, QPushButton* answer, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(question, parent));
    row->addStretch();
    row->addWidget(answer);
    return row;
}

}  // namespace AuthFormParts
