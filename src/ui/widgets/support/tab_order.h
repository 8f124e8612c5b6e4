#pragma once

class QWidget;

// Tab follows the order widgets were made in. A widget made before the controls it is
// seen after (a Save button below the fields it was made before, a view below the
// header it holds) is moved to come right after the last of them inside `container`.
// The container may lie inside the widget: only the widget itself moves.
void placeAfterInTabOrder(QWidget* widget, QWidget* container);
