/*
 * Stacks the app bar over a stretchable area of states, and raises and withdraws failure cards in
 * the context's message host. Both failure methods use the same catalogue subject, which is how a
 * later success reaches the cards that earlier failures left.
 */
#include "ui/pages/user/reader_screen.h"

#include "ui/context/app_context.h"
#include "ui/widgets/appbar/app_bar_widget.h"
#include "ui/widgets/snackbar/custom_snackbar.h"
#include "ui/widgets/snackbar/message_host.h"
#include "ui/widgets/snackbar/message_subject.h"

#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

ReaderScreen::ReaderScreen(const AppContext& context, const QString& objectName, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(objectName);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppBarWidget(context, this));
    m_states = new QStackedWidget(this);
    // The stretch of 1 gives the states the height the app bar does not take.
    column->addWidget(m_states, 1);
}

void ReaderScreen::announceFailure(const QString& message)
{
    // The screen is the timer's context: a screen gone by then shows nothing.
    QTimer::singleShot(0, this, [this, message] {
        CustomSnackbar(&m_context.messages(), MessageSubject::catalogue())
            .showMaterial(QStringLiteral("Whoops!"), ContentType::failure, message);
    });
}

void ReaderScreen::settleFailures()
{
    m_context.messages().withdraw(MessageSubject::catalogue());
}
