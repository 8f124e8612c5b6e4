#pragma once

#include <QPushButton>
#include <functional>

// A flat text button of a title bar ("Home", "Category", "Homepage").
QPushButton* makeTextButton(const QString& text, std::function<void()> onPressed, QWidget* parent = nullptr);
