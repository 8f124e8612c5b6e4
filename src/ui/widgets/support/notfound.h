#pragma once

#include <QWidget>
#include <functional>

// Placeholder for a page with nothing to show, with a "Refresh" button.
class Notfound : public QWidget {
    Q_OBJECT
public:
    explicit Notfound(std::function<void()> onRefresh, QWidget* parent = nullptr);
};
