#pragma once

#include <QDate>
#include <QList>
#include <QWidget>

// The lends of each week as bars, newest at the right, with the count axis at
// the left and a date under as many weeks as fit. Drawn here with QPainter: the
// weeks are few and fixed, and this build has no charting module to lean on.
class WeekBarsChart : public QWidget {
    Q_OBJECT
public:
    struct Week {
        QDate start;
        int lends = 0;
    };
    explicit WeekBarsChart(QWidget* parent = nullptr);

    void setWeeks(QList<Week> weeks);
    const QList<Week>& weeks() const { return m_weeks; }
    QSize sizeHint() const override { return {720, 260}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Week> m_weeks;
};
