#include "ui/pages/auth/auth_form_parts.h"

#include <QHBoxLayout>
#include <QLabel>

namespace AuthFormParts {

QPushButton* wideButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFixedHeight(50);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setStyleSheet(QStringLiteral("QPushButton { background: #1D4ED8; color: white; border: none; border-radius: 8px; font-size: 15px; }"
                                         "QPushButton:hover { background: #2563EB; }"));
    return button;
}

QPushButton* textButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: #60A5FA; border: none; padding: 4px; }"));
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

} // namespace AuthFormParts
