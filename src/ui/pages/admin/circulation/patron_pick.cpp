/*
 * Puts up a dialog listing the candidate patrons and hands the chosen one to a callback, so the
 * caller is answered through `done` and not by a return value. Accepting, rejecting, dismissing
 * and destroying the dialog all lead into one shared reply, which passes on the first answer and
 * ignores later ones.
 */
#include "ui/pages/admin/circulation/patron_pick.h"

#include "ui/theme/theme.h"
#include "ui/widgets/dialog/question_dialog.h"
#include "ui/widgets/support/responsive.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

// The candidates are copied into the accept handler, so the caller's vector need not outlive this
// call.
void pickPatron(QWidget* window, const std::vector<User>& candidates, const QString& typed,
    std::function<void(std::optional<User>)> done)
{
    auto* dialog = new QuestionDialog(window,
        {.width = qRound(Responsive(window).scale(Theme::adminShell::dialogWidth)),
            .title = QObject::tr("Which patron?"),
            .description = QObject::tr("%1 patrons fit “%2”.").arg(candidates.size()).arg(typed),
            .okText = QObject::tr("Choose")});
    auto* list = new QListWidget(dialog->panel());
    list->setObjectName(QStringLiteral("deskPatronChoices"));
    list->setAccessibleName(QObject::tr("Patrons"));
    for (const User& user : candidates) {
        // A patron without a name still gets a row, which then starts with the separator and
        // whatever e-mail or card there is.
        QString text = user.name.value_or(QString());
        if (user.email)
            text += QStringLiteral(" · ") + *user.email;
        if (user.card)
            text += QStringLiteral(" · ") + *user.card;
        list->addItem(text);
    }
    // With the first row current, accepting at once picks the first candidate. An empty list keeps
    // row -1, which is answered as no choice.
    list->setCurrentRow(0);
    dialog->body()->addWidget(list);
    // One answer only, whichever way the dialog closes.
    auto answer = std::make_shared<std::function<void(std::optional<User>)>>(std::move(done));
    // The stored callback is emptied before it is called, so a second signal, even one raised from
    // inside the call, finds nothing left to run.
    auto reply = [answer](std::optional<User> chosen) {
        if (*answer) {
            auto call = std::move(*answer);
            *answer = nullptr;
            call(std::move(chosen));
        }
    };
    QObject::connect(dialog, &QuestionDialog::accepted, dialog, [reply, list, candidates] {
        const int row = list->currentRow();
        reply(row >= 0 && row < int(candidates.size()) ? std::optional(candidates[std::size_t(row)]) : std::nullopt);
    });
    QObject::connect(dialog, &QuestionDialog::rejected, dialog, [reply] { reply(std::nullopt); });
    QObject::connect(dialog, &QuestionDialog::dismissed, dialog, [reply] { reply(std::nullopt); });
    // Activating a row goes through the OK button, so it takes the same path as pressing "Choose".
    QObject::connect(list, &QListWidget::itemActivated, dialog, [dialog] { dialog->okButton()->click(); });
    // Covers a dialog destroyed without having closed, for example along with its window: the
    // caller still gets its one answer.
    QObject::connect(dialog, &QObject::destroyed, [reply] { reply(std::nullopt); });
    dialog->open();
    list->setFocus();
}
