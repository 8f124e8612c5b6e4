#pragma once

#include <QDate>
#include <QList>
#include <QString>

// What goes on one copy's label.
struct LabelItem {
    QString barcode;
    QString title;
    QString shelf;  // empty when the copy has none
};

// What goes on one patron's card.
struct CardItem {
    QString card;  // the card number, drawn as a barcode
    QString name;
};

// A desk receipt: what one patron took out or brought back in one visit.
struct Receipt {
    enum class Kind { checkOut, checkIn };  // the heading: check-out when anything went out
    struct Line {
        QString title;
        QString barcode;
        QDate due;  // what went out: when it is due back
        bool returned = false;
        bool operator==(const Line&) const = default;
    };
    Kind kind = Kind::checkOut;
    QString patronName;
    QString patronCard;
    QDate date;
    QList<Line> lines;
};
