/*
 * Two widgets that speak for a table's requests: a strip with a failure text and a retry button,
 * and a cover with a spinner. Both start hidden, and the strip's hidden flag doubles as its state:
 * a failure stands exactly while the strip is not hidden. Each showing and each real clearing
 * emits standingChanged, so a listener can read the new state at once.
 */
#include "ui/widgets/custom_datatable/datatable_status.h"

#include "ui/theme/theme.h"
#include "ui/widgets/support/circular_progress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <utility>

DatatableFailureStrip::DatatableFailureStrip(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("datatableFailure"));
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Theme::space::large, Theme::space::small, Theme::space::large, Theme::space::small);
    row->setSpacing(Theme::space::medium);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("datatableFailureText"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    row->addWidget(m_text, 1);
    m_tryAgain = new QPushButton(QString::fromLatin1(tryAgainText), this);
    m_tryAgain->setObjectName(QStringLiteral("datatableTryAgain"));
    m_tryAgain->setCursor(Qt::PointingHandCursor);
    connect(m_tryAgain, &QPushButton::clicked, this, &DatatableFailureStrip::tryAgain);
    row->addWidget(m_tryAgain);
    hide();
}

void DatatableFailureStrip::showFailure(const QString& message, std::function<void()> retry)
{
    m_text->setText(message);
    m_retry = std::move(retry);
    show();
    Q_EMIT standingChanged();
}

void DatatableFailureStrip::clear()
{
    // The retry is dropped even when the strip is already hidden, so no old request can outlive
    // its failure.
    m_retry = {};
    if (isHidden())
        return;
    hide();
    m_text->clear();
    Q_EMIT standingChanged();
}

QString DatatableFailureStrip::text() const
{
    return isHidden() ? QString() : m_text->text();
}

void DatatableFailureStrip::tryAgain()
{
    if (isHidden())
        return;
    if (m_retry) {
        // The retry is moved out before clear(), which empties m_retry. It runs last, so a failure
        // it reports straight away through showFailure() is not wiped. Without a retry the strip
        // stays up and only the signal goes out.
        const std::function<void()> retry = std::exchange(m_retry, {});
        clear();
        retry();
        return;
    }
    Q_EMIT tryAgainPressed();
}

DatatableLoadingCover::DatatableLoadingCover(int spinnerSize, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("datatableLoading"));
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->addStretch(1);
    row->addWidget(
        new CircularProgress(spinnerSize, Theme::space::hairline, Theme::color::of(Theme::color::accent), this));
    auto* label = new QLabel(QString::fromLatin1(loadingText), this);
    label->setObjectName(QStringLiteral("datatableLoadingText"));
    row->addWidget(label);
    row->addStretch(1);
    hide();
}

void DatatableLoadingCover::setShown(bool shown, const QRect& over)
{
    if (shown) {
        setGeometry(over);
        raise();
    }
    setVisible(shown);
}
