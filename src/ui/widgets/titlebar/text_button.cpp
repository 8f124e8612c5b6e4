#include "ui/widgets/titlebar/text_button.h"

#include "ui/theme/theme.h"

QPushButton* makeTextButton(const QString& text, std::function<void()> onPressed, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QPushButton { border: none; padding: 6px 10px; color: %1; background: transparent;"
                       " border-radius: %2px; }"
                       "QPushButton:hover { background: %3; }")
            .arg(Theme::color::css(Theme::color::link))
            .arg(Theme::radius::small)
            .arg(Theme::color::css(Theme::color::linkHover)));
    QObject::connect(button, &QPushButton::clicked, button, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    return button;
}
