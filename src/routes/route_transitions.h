#pragma once

class QWidget;

// Entrance animations of newly shown screens.
namespace RouteTransitions {
void fadeIn(QWidget* screen);  // the root module's screens
void slideDown(QWidget* screen);  // entering the administration module, top to bottom
}  // namespace RouteTransitions
