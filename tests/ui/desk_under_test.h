#pragma once

// What the desk tests do at the circulation desk and read off it.
#include "ui/pages/admin/circulation/circulation_desk_screen.h"

#include <QApplication>
#include <QListWidget>
#include <QStringList>
#include <QTest>
#include <string>

namespace uitest {

// Types as a scanner does: every key of the code into whatever has the keyboard,
// then the end key, with no event loop turn between them.
inline void scannerTypes(const std::string& code, Qt::Key end = Qt::Key_Return)
{
    for (char c : code)
        QTest::keyClick(QApplication::focusWidget(), c);
    QTest::keyClick(QApplication::focusWidget(), end);
}

// The lines of this visit, newest first.
inline QStringList sessionLines(const CirculationDeskScreen* desk)
{
    QStringList lines;
    for (int i = 0; i < desk->sessionList()->count(); ++i)
        lines.append(desk->sessionList()->item(i)->text());
    return lines;
}

}  // namespace uitest
