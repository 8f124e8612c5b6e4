#pragma once

#include <functional>

// A screen that holds typed work a move would throw away (a changed form). The router
// asks it before navigating away, and the window asks it to keep its values when an
// ended session forces the sign-in screen.
class LeaveGuard {
public:
    virtual ~LeaveGuard() = default;

    virtual bool hasUnsavedChanges() const = 0;
    // Asks the person whether to leave; `leave` runs only when they agree.
    virtual void askToLeave(std::function<void()> leave) = 0;
    // The session ended: the values are kept, and given back when this screen's path
    // is shown again after signing in.
    virtual void keepUntilSignedIn() = 0;
};
