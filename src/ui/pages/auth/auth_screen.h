#pragma once

#include "cubit/auth/authentication_state.h"

#include <QTimer>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class AppContext;
class AuthenticationCubit;
class QFrame;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// What the sign-in, registration and password-reset screens share: the right half
// of the title bar, the card (its width scaled to the window, its height at least
// the screen's and more when the form needs it, in an area that scrolls when the
// window is too small) with a back button, the title and the screen's subtitle,
// and a busy cover over the card while the account holder is running an
// operation, also one started elsewhere. The first field has the focus when the
// screen opens.
class AuthScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int stopWaitingWidth = 160;

    struct Layout {
        int cardWidth = 0;  // before scaling to the window
        std::function<int(double windowWidth)> cardHeight;
        QString backLabel;
        QString subtitle;
    };

    AuthScreen(const AppContext& context, Layout layout, QWidget* parent);

    QPushButton* backButton() const { return m_back; }
    QWidget* busyCover() const { return m_cover; }
    // On the busy cover once the library has kept it waiting a few seconds.
    QPushButton* stopWaitingButton() const { return m_stopWaiting; }
    QFrame* card() const { return m_card; }
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    // Where the screen puts its form, below the subtitle.
    QVBoxLayout* body() const { return m_body; }
    // A grid cell with a gap at its right from tablet widths up (when it has a
    // neighbour on its line).
    void gapRightFromTablet(QWidget* cell, int gap);
    // Called once for every state published while the screen exists.
    virtual void react(const AuthenticationState& state) = 0;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    const AppContext& m_context;
    AuthenticationCubit& m_auth;

private:
    void fitCard();
    void coverWhileBusy();

    Layout m_layout;
    std::vector<std::pair<QWidget*, int>> m_gappedCells;
    QScrollArea* m_scroll;
    QFrame* m_card;
    QVBoxLayout* m_body;
    QPushButton* m_back;
    QWidget* m_cover;
    QPushButton* m_stopWaiting;
    QTimer m_offerStop;
    quint64 m_busySince = 0;  // the requests sent since then are the cover's
};
