/*
 * Declares a fixed-size widget that paints an arc from its animation's current value.
 */
#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// An indeterminate circular progress indicator: a turning arc.
class CircularProgress : public QWidget {
    Q_OBJECT
public:
    CircularProgress(int diameter, int strokeWidth, QColor color, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_stroke;
    QColor m_color;
    // A child of this widget, deleted with it; its current value is the arc's angle in degrees.
    QVariantAnimation* m_turn;
};
