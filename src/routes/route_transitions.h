#pragma once

#include <functional>

class QWidget;

// Entrance animations of newly shown screens. `done` runs once the screen is where it
// stays (never when the screen goes first).
namespace RouteTransitions {
void fadeIn(QWidget* screen, std::function<void()> done = {});  // the root module's screens
void slideDown(QWidget* screen, std::function<void()> done = {});  // entering the administration module, top to bottom
}  // namespace RouteTransitions
