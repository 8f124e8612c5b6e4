#pragma once

#include <QMessageBox>

// A short message in a window of its own, shown until it is answered: where a window (a
// print run, a form) has no message layer to say it in. Its button has the look of the
// program's other dialog buttons.
void showMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text);
