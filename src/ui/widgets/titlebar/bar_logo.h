#pragma once

#include <QImage>

// The logo every title bar shows, decoded once for the run at the scale it is drawn
// (1: the 30 px picture; above 1: the 60 px one). Safe from any thread: the start-up
// thread decodes both while the first window is made, so no bar waits for it.
namespace BarLogo {
const QImage& picture(bool highDensity);
void prepare();
}  // namespace BarLogo
