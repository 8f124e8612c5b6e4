#pragma once

class QWidget;

// A screen that shows the inner screen of a child route (the administration shell).
class InnerScreenHost {
public:
    virtual ~InnerScreenHost() = default;
    // Takes ownership; replaces (and deletes) the previous inner screen.
    virtual void setInnerScreen(QWidget* screen) = 0;
};
