#pragma once

#include "ui/theme/theme.h"

#include <QWidget>

class AppContext;
class LeftSide;
class RightSide;

// The reader screens' title bar: the logo with "Home" and "Category" on the left,
// the account menu and window buttons on the right.
class AppBarWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb background = Theme::color::appBar;
    static constexpr int height = 50;

    explicit AppBarWidget(const AppContext& context, QWidget* parent = nullptr);

    LeftSide* leftSide() const { return m_left; }
    RightSide* rightSide() const { return m_right; }

private:
    LeftSide* m_left;
    RightSide* m_right;
};
