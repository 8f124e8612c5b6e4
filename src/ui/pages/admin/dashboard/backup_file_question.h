#pragma once

#include <QString>
#include <functional>

class QWidget;

// Asks where to save the library's backup. It does not block: it answers through
// `then`, with an empty path when the person cancelled. Tests put in their own.
class BackupFileQuestion {
public:
    virtual ~BackupFileQuestion() = default;
    virtual void ask(QWidget* parent, const QString& suggested, std::function<void(QString)> then);
};
