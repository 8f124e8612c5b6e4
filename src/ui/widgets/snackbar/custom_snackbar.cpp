#include "ui/widgets/snackbar/custom_snackbar.h"

#include "ui/widgets/snackbar/awesome_snackbar_content.h"
#include "ui/widgets/snackbar/message_host.h"

#include <QStringList>
#include <QToolButton>

namespace {
// What makes two messages the same message: showing one while the other is up
// replaces it rather than stacking a copy on it.
QString identityOf(
    const QString& title, const ContentType& kind, const QString& message, const std::optional<QString>& bottom)
{
    return QStringList{
        kind.message, title, message, bottom.value_or(QString()), bottom ? QStringLiteral("1") : QStringLiteral("0")}
        .join(QChar(0x1f));
}
}  // namespace

CustomSnackbar::CustomSnackbar(MessageHost* host, QString subject)
    : m_host(host)
    , m_subject(std::move(subject))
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
    auto* card = new AwesomeSnackbarContent(title, message, kind, {}, bottom);
    QPointer<QWidget> entry = card;
    QObject::connect(card->closeButton(), &QAbstractButton::clicked, card, [host, entry] {
        if (host && entry)
            host->removePinned(entry);
    });
    m_entry = card;
    card->resize(m_host->window()->width(), 0);  // measured against the window it joins
    card->setParent(m_host->window());
    // A success only confirms what the user did: it leaves by itself. A failure stays
    // until it is closed, so it cannot go unread.
    m_host->insertPinned(card,
        {.overhang = card->badgeRise(),
            .identity = identityOf(title, kind, message, bottom),
            .leavesByItself = kind == ContentType::success,
            .subject = m_subject});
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
    m_host->showFloating(
        content, std::nullopt, identityOf(title, ContentType::success, message, std::nullopt), m_subject);
}
