#pragma once

#include "ui/theme/theme.h"
#include <QWidget>

class QToolButton;

// The titled header of an administration screen. On a mobile-width window it leads
// with a button that asks the screen to open its sidebar drawer.
class AdminAppbar : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb background = Theme::color::adminBar;
    static constexpr int height = 56;
    static constexpr int topOffset = 10;  // below the top of the inner area

    explicit AdminAppbar(const QString& title, QWidget* parent = nullptr);

    QToolButton* drawerButton() const { return m_drawerButton; }

Q_SIGNALS:
    void drawerRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshLeading();

    QToolButton* m_drawerButton;
};
