#pragma once

class QWidget;

// Places a pop-up under `anchor`'s first `anchorHeight` pixels, within the anchor's
// window: moved left when it would stick out on the right, shown above the anchor
// when there is more room there than below, and never taller than the room it gets.
// Placed again whenever the pop-up changes size while open (items arriving).
void placePopupInWindow(QWidget* popup, const QWidget* anchor, int anchorHeight);
