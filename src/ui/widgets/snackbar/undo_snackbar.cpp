/*
 * Offers to take back what was just done. The static show builds the snackbar and hands it to the
 * host's queue; a press of Undo runs the action, then emits undone, on which the snackbar is taken
 * down. The host asks heightForWidth when placing it, so a long text wraps and makes the snackbar
 * taller.
 */
#include "ui/widgets/snackbar/undo_snackbar.h"

#include "ui/theme/theme.h"
#include "ui/widgets/snackbar/message_host.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

UndoSnackbar::UndoSnackbar(const QString& text, std::function<void()> undo, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("undoSnackbar"));
    setAttribute(Qt::WA_StyledBackground, true);
    setAccessibleName(text);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Theme::space::medium, Theme::space::small, Theme::space::small, Theme::space::small);
    row->setSpacing(Theme::space::medium);
    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("undoSnackbarText"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_undo = new QPushButton(tr("Undo"), this);
    m_undo->setObjectName(QStringLiteral("undoSnackbarUndo"));
    Theme::style::setRole(*m_undo, Theme::style::Role::neutral);
    row->addWidget(m_text, 1);
    row->addWidget(m_undo);
    connect(m_undo, &QPushButton::clicked, this, [this, undo = std::move(undo)] {
        if (!m_undo->isEnabled())
            return;
        m_undo->setEnabled(false);  // once, however fast it is pressed again
        if (undo)
            undo();
        Q_EMIT undone();
    });
}

int UndoSnackbar::heightForWidth(int width) const
{
    return layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
}

UndoSnackbar* UndoSnackbar::show(MessageHost* host, const QString& text, std::function<void()> undo)
{
    if (!host || !host->window())
        return nullptr;
    auto* snackbar = new UndoSnackbar(text, std::move(undo));
    QPointer<MessageHost> alive = host;
    connect(snackbar, &UndoSnackbar::undone, host, [alive, snackbar] {
        // The action may already have taken this snackbar down and another message may be up;
        // hideCurrentFloating would then dismiss the wrong one.
        if (alive && alive->currentFloating() == snackbar)
            alive->hideCurrentFloating();
        else
            snackbar->hide();
    });
    // Without identity or subject, offers queue up instead of replacing each other. The 8 seconds
    // start when it appears, not when it is queued.
    host->showFloating(snackbar, offeredFor);
    return snackbar;
}
