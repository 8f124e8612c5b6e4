#pragma once

#include <functional>

class QLabel;
class QWidget;

// The centred fillers the reader screens show in place of their content: a progress
// indicator, or a failure's text alone.
namespace CentredStates {

inline constexpr int progressDiameter = 40;
inline constexpr int progressStroke = 4;
inline constexpr int failureButtonWidth = 180;

QWidget* progress(QWidget* parent);
QLabel* message(QWidget* parent);
// A failure's text over "Try again" and, when `openAddress` is given, a "Library
// address…" button: what a reader screen shows when its list cannot be had at all, so
// a library that was down a moment can be asked again, and a desk pointed at the wrong
// place can be pointed elsewhere from there. Takes over `message`.
QWidget* failure(
    QWidget* parent, QLabel* message, std::function<void()> retry, std::function<void()> openAddress = nullptr);

}  // namespace CentredStates
