#pragma once

#include <QByteArray>

// The window's size, place and maximised state as the last run left them
// (QWidget::saveGeometry), kept in the settings file. Empty: none stored.
QByteArray readWindowGeometry();
void storeWindowGeometry(const QByteArray& geometry);
