#pragma once

class QLabel;
class QWidget;

// The centred fillers the reader screens show in place of their content: a progress
// indicator, or a failure's text alone.
namespace CentredStates {

inline constexpr int progressDiameter = 40;
inline constexpr int progressStroke = 4;

QWidget* progress(QWidget* parent);
QLabel* message(QWidget* parent);

}  // namespace CentredStates
