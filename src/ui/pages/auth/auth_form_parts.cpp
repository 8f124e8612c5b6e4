#include "ui/pages/auth/auth_form_parts.h"

#include "ui/theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace AuthFormParts {

QPushButton* wideButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFixedHeight(50);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3px; font-size: %4px; }"
                       "QPushButton:hover { background: %5; }")
            .arg(Theme::color::css(Theme::color::primary), Theme::color::css(Theme::color::white))
            .arg(Theme::radius::button)
            .arg(Theme::font::field)
            .arg(Theme::color::css(Theme::color::primaryHover)));
    return button;
}

QPushButton* textButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: %2px; }")
                              .arg(Theme::color::css(Theme::color::linkStrong))
                              .arg(Theme::space::tiny));
    return button;
}

QHBoxLayout* questionRow(const QString& question, QPushButton* answer, QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(question, parent));
    row->addStretch();
    row->addWidget(answer);
    return row;
}

}  // namespace AuthFormParts
