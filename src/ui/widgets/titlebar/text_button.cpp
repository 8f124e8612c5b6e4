/*
 * Makes a flat button in the bar link role and connects its click to the callback; with an empty
 * callback a click does nothing.
 */
#include "ui/widgets/titlebar/text_button.h"

#include "ui/theme/theme.h"

QPushButton* makeTextButton(const QString& text, std::function<void()> onPressed, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    Theme::style::setRole(*button, Theme::style::Role::barLink);
    QObject::connect(button, &QPushButton::clicked, button, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    return button;
}
