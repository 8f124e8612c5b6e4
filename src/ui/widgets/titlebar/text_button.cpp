#include "ui/widgets/titlebar/text_button.h"

QPushButton* makeTextButton(const QString& text, std::function<void()> onPressed, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; padding: 6px 10px; color: #93C5FD; background: transparent;"
        " border-radius: 4px; }"
        "QPushButton:hover { background: rgba(147, 197, 253, 0.10); }"));
    QObject::connect(button, &QPushButton::clicked, button, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    return button;
}
