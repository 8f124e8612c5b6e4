#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>

// A compact flat button around a child (an icon): the background colour always, the
// hover colour as an overlay while the pointer is over it, no padding, at least 55 x 40.
class CustomButton : public QAbstractButton {
    Q_OBJECT
public:
    CustomButton(std::function<void()> onPressed, QColor hoverColor, QWidget* child, QColor backgroundColor,
        QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    QColor hoverColor() const { return m_hoverColor; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QWidget* m_child;
    QColor m_hoverColor;
    QColor m_backgroundColor;
    bool m_hovered = false;
};
