#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

// A library date as the desk and the book page write it: "12 March 2027", in English
// whatever the system's language, like the program's other fixed date texts.
inline QString longDate(const QDate& date)
{
    return QLocale(QLocale::English).toString(date, QStringLiteral("d MMMM yyyy"));
}
