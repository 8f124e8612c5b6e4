#pragma once

#include <QColor>
#include <QWidget>

// Lies over a rectangular widget and rounds its outer corners: paints the colour
// behind it (the parent's parent's window colour) outside the rounded outline, and the
// outline itself. Lets every click through.
class RoundedCorners : public QWidget {
public:
    RoundedCorners(int radius, QColor outline, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_radius;
    QColor m_outline;
};
