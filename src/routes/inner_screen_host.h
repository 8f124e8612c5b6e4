#pragma once

class QWidget;

// A screen that shows the inner screen of a child route (the administration shell).
class InnerScreenHost {
public:
    virtual ~InnerScreenHost() = default;
    // Takes ownership; replaces (and deletes) the previous inner screen. The router
    // makes the screen as a child of the host, so placing it moves it nowhere.
    virtual void setInnerScreen(QWidget* screen) = 0;
};
