#pragma once

#include "ui/widgets/snackbar/content_type.h"

#include <QPointer>
#include <QString>
#include <optional>

class MessageHost;
class QWidget;

// Shows one message: either pinned near the top of the window until closed
// (showMaterial) or as a floating snackbar of kind "success" (showSnackbar).
// Both return at once. Without a host nothing is shown.
class CustomSnackbar {
public:
    explicit CustomSnackbar(MessageHost* host);

    void showMaterial(const QString& title, const ContentType& kind, const QString& message,
        std::optional<QString> bottom = std::nullopt);
    void showSnackbar(const QString& title, const QString& message);

    QWidget* entry() const { return m_entry; }

private:
    QPointer<MessageHost> m_host;
    QPointer<QWidget> m_entry;
};
