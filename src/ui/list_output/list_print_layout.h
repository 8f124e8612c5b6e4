#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QPagedPaintDevice;

// A list as it goes on paper: every cell already as its column shows it, so the pages
// can be made away from the UI thread.
struct PrintedList {
    QString heading;  // "Silverbrook Library · Books Data"
    QString scope;  // what the rows match, or empty
    QString date;  // when the list was made
    QStringList titles;
    QList<double> widths;  // the columns' shares of the line, in any unit
    QList<QStringList> rows;
};

// Lays a list out on the device's pages, in millimetres from its real page size: on
// every page the heading and the date, what the rows match, the column titles, as many
// rows as fit (a cell's text wraps within its column, so nothing is cut off), and
// "Page N of M" at the foot. Stops before the next page once `stop` says so. Gives the
// number of pages made (the first page is there even for no rows).
int paintList(QPagedPaintDevice& device, const PrintedList& list, const std::function<bool()>& stop = {});
