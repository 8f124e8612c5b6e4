#pragma once

#include "ui/theme/theme.h"
#include <QWidget>

class AppContext;
class BackButton;
class LeftSide;
class RightSide;

// The administration shell's title bar: a back button at its start on mobile-width
// windows while the history can go back, "Homepage" on the left, the account menu and
// window buttons on the right.
class AdminTitlebar : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb background = Theme::color::adminBar;
    static constexpr QRgb accountButton = Theme::color::adminAccountButton;

    explicit AdminTitlebar(const AppContext& context, QWidget* parent = nullptr);

    BackButton* leadingButton() const { return m_leading; }
    LeftSide* leftSide() const { return m_left; }
    RightSide* rightSide() const { return m_right; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    BackButton* m_leading;
    LeftSide* m_left;
    RightSide* m_right;
};
