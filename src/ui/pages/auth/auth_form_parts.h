#pragma once

#include <QPushButton>
#include <QString>

class QHBoxLayout;
class QWidget;

// Buttons and rows the account screens share.
namespace AuthFormParts {

// A full-width button, 50 high.
QPushButton* wideButton(const QString& text, QWidget* parent);
// A flat text button.
QPushButton* textButton(const QString& text, QWidget* parent);
// "Question" at the left, a text button at the right.
QHBoxLayout* questionRow(const QString& question, QPushButton* answer, QWidget* parent);

// Field icons (Material Icons code points).
inline constexpr char16_t mailOutline = 0xe0e1;
inline constexpr char16_t mail = 0xe0be;
inline constexpr char16_t key = 0xe73c;
inline constexpr char16_t lock = 0xe897;
inline constexpr char16_t person = 0xe7fd;
inline constexpr char16_t locationPin = 0xe0c8;

} // namespace AuthFormParts
