#include "ui/widgets/snackbar/custom_snackbar.h"

#include "ui/widgets/snackbar/awesome_snackbar_content.h"
#include "ui/widgets/snackbar/message_host.h"

#include <QToolButton>

CustomSnackbar::CustomSnackbar(MessageHost* host)
    : m_host(host)
{
}

void CustomSnackbar::showMaterial(
    const QString& title, const ContentType& kind, const QString& message, std::optional<QString> bottom)
{
    if (!m_host || !m_host->window())
        return;
    // The close action outlives this object (screens make it on the fly), so it
    // captures the host and the card, never `this`.
    QPointer<MessageHost> host = m_host;
    auto* card = new AwesomeSnackbarContent(title, message, kind, {}, std::move(bottom));
    QPointer<QWidget> entry = card;
    QObject::connect(card->closeButton(), &QAbstractButton::clicked, card, [host, entry] {
        if (host && entry)
            host->removePinned(entry);
    });
    m_entry = card;
    card->resize(m_host->window()->width(), 0);  // measured against the window it joins
    card->setParent(m_host->window());
    m_host->insertPinned(card, card->badgeRise());
}

void CustomSnackbar::showSnackbar(const QString& title, const QString& message)
{
    if (!m_host || !m_host->window())
        return;
    QPointer<MessageHost> host = m_host;
    auto* content = new AwesomeSnackbarContent(title, message, ContentType::success, [host] {
        if (host)
            host->hideCurrentFloating();
    });
    m_host->showFloating(content);
}
