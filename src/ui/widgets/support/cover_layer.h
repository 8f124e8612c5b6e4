#pragma once

#include <QWidget>

// A layer laid over the whole of its parent widget (it follows the parent's size)
// while that part of a screen is busy. It stays above everything the parent holds,
// also widgets added after it (see StayOnTop), and while shown no input reaches the
// parent's other widgets: no click, key, wheel or shortcut, not even for a field
// that had the focus. Its look (colour, shape, content) is the owner's.
class CoverLayer : public QWidget {
    Q_OBJECT
public:
    explicit CoverLayer(QWidget* parent);
    ~CoverLayer() override;

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
