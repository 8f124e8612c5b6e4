#pragma once

#include "cubit/auth/authentication_state.h"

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
// of the title bar, the card (its width scaled to the window) with a back button,
// the title and the screen's subtitle, and a busy cover over the card while the
// account holder is running an operation, also one started elsewhere.
class AuthScreen : public QWidget {
    Q_OBJECT
public:
    struct Layout {
        int cardWidth = 0;  // before scaling to the window
        std::function<int(double windowWidth)> cardHeight;
        bool scrollable = false;  // the card lies in a vertically scrollable area
        QString backLabel;
        QString subtitle;
    };

    AuthScreen(const AppContext& context, Layout layout, QWidget* parent);

    QPushButton* backButton() const { return back_; }
    QWidget* busyCover() const { return cover_; }
    QFrame* card() const { return card_; }

protected:
    // Where the screen puts its form, below the subtitle.
    QVBoxLayout* body() const { return body_; }
    // A grid cell with a gap at its right from tablet widths up (when it has a
    // neighbour on its line).
    void gapRightFromTablet(QWidget* cell, int gap);
    // Called once for every state published while the screen exists.
    virtual void react(const AuthenticationState& state) = 0;
    void resizeEvent(QResizeEvent* event) override;

    const AppContext& context_;
    AuthenticationCubit& auth_;

private:
    void fitCard();
    void coverWhileBusy();

    Layout layout_;
    std::vector<std::pair<QWidget*, int>> gappedCells_;
    QScrollArea* scroll_ = nullptr;
    QFrame* card_;
    QVBoxLayout* body_;
    QPushButton* back_;
    QWidget* cover_;
};
