#pragma once

#include <QWidget>
#include <functional>

class QLabel;

// Placeholder for a page with nothing to show, with a "Refresh" button. When the
// page has nothing because a request failed, the failure's own message shows under
// the placeholder's text, so an unreachable library is not taken for an empty one.
class Notfound : public QWidget {
    Q_OBJECT
public:
    explicit Notfound(std::function<void()> onRefresh, QWidget* parent = nullptr);

    // Empty: no reason line.
    void setReason(const QString& reason);

private:
    QLabel* m_reason;
};
