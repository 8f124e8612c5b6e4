/*
 * Builds the centred placeholder column once, in the constructor, with its reason label hidden.
 * Later calls to setReason only fill and show that label, or hide it again, and the button runs
 * the callback it was given.
 */
#include "ui/widgets/support/notfound.h"
#include "ui/theme/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Notfound::Notfound(std::function<void()> onRefresh, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    // This stretch and the one after the button share the spare height, which keeps the content
    // vertically centred.
    column->addStretch();
    column->addSpacing(30);
    auto* title = new QLabel(tr("No data found"), this);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(15);
    auto* text = new QLabel(tr("Sorry, there is nothing here for what you were looking for."), this);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    column->addWidget(text);
    m_reason = new QLabel(this);
    m_reason->setObjectName(QStringLiteral("reason"));
    // Plain text, so that a message containing markup characters appears as it was written.
    m_reason->setTextFormat(Qt::PlainText);
    m_reason->setAlignment(Qt::AlignCenter);
    m_reason->setWordWrap(true);
    m_reason->hide();
    column->addSpacing(15);
    column->addWidget(m_reason);
    column->addSpacing(15);
    auto* refresh = new QPushButton(tr("Refresh"), this);
    refresh->setFixedSize(100, 50);
    Theme::style::setRole(*refresh, Theme::style::Role::primary);
    column->addWidget(refresh, 0, Qt::AlignHCenter);
    column->addStretch();
    connect(refresh, &QPushButton::clicked, this, [onRefresh = std::move(onRefresh)] {
        // An empty std::function would throw when called, so without a callback the click does
        // nothing.
        if (onRefresh)
            onRefresh();
    });
}

void Notfound::setReason(const QString& reason)
{
    m_reason->setText(reason);
    m_reason->setVisible(!reason.isEmpty());
}
