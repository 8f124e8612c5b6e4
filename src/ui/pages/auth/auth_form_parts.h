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

}  // namespace AuthFormParts
