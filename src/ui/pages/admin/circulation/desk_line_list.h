#pragma once

#include <QString>

class QListWidget;
class QWidget;

// A list of lines the desk writes and a person only reads (this visit's results, the
// patron's lends): wrapped, never focused or selected, so scans keep going to the
// scan field.
QListWidget* deskLineList(const QString& objectName, const QString& accessibleName, QWidget* parent);
