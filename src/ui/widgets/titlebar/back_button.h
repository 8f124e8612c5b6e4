#pragma once

#include <QToolButton>

class Router;

// A round button with a left chevron that goes back. It is shown only while the
// history can go back (and, when asked, only on a mobile-width window).
class BackButton : public QToolButton {
    Q_OBJECT
public:
    enum class Shown { WhenCanGoBack, OnMobileWhenCanGoBack };

    BackButton(Router& router, Shown rule, QWidget* parent = nullptr);

    // The bar calls this when it is shown or resized; history changes come by signal.
    void refresh();

private:
    Router& m_router;
    Shown m_rule;
};
