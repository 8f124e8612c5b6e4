#pragma once

#include "ui/widgets/snackbar/content_type.h"

#include <QPointer>
#include <QString>
#include <optional>

class MessageHost;
class QWidget;

// Shows one message: either pinned near the top of the window (showMaterial) or as a
// floating snackbar of kind "success" (showSnackbar). A pinned failure stays until it
// is closed; a pinned success, like a snackbar, leaves after the host's display time
// unless the pointer or the keyboard is on it. The same message shown again while it
// is up replaces it. Both return at once. Without a host nothing is shown.
// Made with a subject (`MessageSubject`), the message takes the place of every older
// message about the same subject.
class CustomSnackbar {
public:
    explicit CustomSnackbar(MessageHost* host, QString subject = {});

    void showMaterial(const QString& title, const ContentType& kind, const QString& message,
        std::optional<QString> bottom = std::nullopt);
    void showSnackbar(const QString& title, const QString& message);

    QWidget* entry() const { return m_entry; }

private:
    QPointer<MessageHost> m_host;
    QString m_subject;
    QPointer<QWidget> m_entry;
};
