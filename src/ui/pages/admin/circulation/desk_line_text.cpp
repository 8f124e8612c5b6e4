/*
 * Turns desk results, ready holds and desk modes into the text staff read. deskLineText gathers
 * the parts of a line in a fixed order, drops the empty ones and joins the rest, so a missing
 * field leaves no stray separator. The wording goes through one translation context of its own,
 * since these are free functions with no QObject class to supply one.
 */
#include "ui/pages/admin/circulation/desk_line_text.h"

#include "core/helper/long_date.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("DeskLine", text);
}

QString what(DeskLine::Kind kind)
{
    switch (kind) {
    case DeskLine::Kind::CheckedOut:
        return tr("Checked out");
    case DeskLine::Kind::CheckedIn:
        return tr("Checked in");
    case DeskLine::Kind::Renewed:
        return tr("Renewed");
    case DeskLine::Kind::Undone:
        return tr("Undone");
    case DeskLine::Kind::Refused:
        return tr("Refused");
    }
    return {};
}

}  // namespace

QString deskLineText(const DeskLine& line)
{
    QStringList parts{what(line.kind)};
    // The code stands in for a missing title, which is why a refusal below adds the code only when
    // a title is there and differs from it.
    parts.append(line.title.isEmpty() ? line.code : line.title);
    if (!line.patron.isEmpty())
        parts.append(line.patron);
    switch (line.kind) {
    case DeskLine::Kind::CheckedIn:
        // One day has its own phrase: lateDays 1 reads "returned, 1 day late", 3 reads "returned,
        // 3 days late" and 0 plain "returned".
        parts.append(line.lateDays > 0
                ? tr("returned, %1 late").arg(line.lateDays == 1 ? tr("1 day") : tr("%1 days").arg(line.lateDays))
                : tr("returned"));
        if (line.readyHold && line.readyHold->user)
            parts.append(
                tr("hold ready for %1%2")
                    .arg(line.readyHold->user->name,
                        line.readyHold->pickupUntil ? tr(", keep until %1").arg(longDate(*line.readyHold->pickupUntil))
                                                    : QString()));
        break;
    case DeskLine::Kind::Refused:
        if (!line.title.isEmpty() && !line.code.isEmpty() && line.code != line.title)
            parts.append(line.code);
        parts.append(line.message);
        break;
    case DeskLine::Kind::Undone:
        parts.append(line.message);
        if (line.due)
            parts.append(tr("due %1").arg(longDate(*line.due)));
        break;
    case DeskLine::Kind::CheckedOut:
    case DeskLine::Kind::Renewed:
        if (line.due)
            parts.append(tr("due %1").arg(longDate(*line.due)));
        break;
    }
    // Must come before the join: a blank message, for instance, would otherwise leave a separator
    // with nothing after it.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

QString holdReadyText(const Hold& hold, const QString& title)
{
    QString whose = hold.user ? hold.user->name : tr("a reader");
    if (hold.user && hold.user->card)
        whose += tr(" (card %1)").arg(*hold.user->card);
    // Both values go in with one arg call, so a name or title that itself contains "%2" is not
    // filled in a second time.
    QString text = tr("Hold ready for %1: put %2 on the hold shelf").arg(whose, title);
    if (hold.pickupUntil)
        text += tr(", keep until %1").arg(longDate(*hold.pickupUntil));
    return text + QLatin1Char('.');
}

QString deskModeName(DeskMode mode)
{
    switch (mode) {
    case DeskMode::CheckOut:
        return tr("Check out");
    case DeskMode::CheckIn:
        return tr("Check in");
    case DeskMode::Renew:
        return tr("Renew");
    }
    return {};
}
