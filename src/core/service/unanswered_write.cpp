/*
 * Words the warning for a write that got no answer, from the verb and path alone. The first path
 * segment picks the area, and the segments after it, then the verb, narrow the text down. Two
 * helpers supply the wording: recordOf names the record in the singular, didNotAnswer builds the
 * sentence.
 */
#include "core/service/unanswered_write.h"

#include <QStringList>

namespace {

// The record an administration collection holds ("/admin/books" → "book").
QString recordOf(const QString& collection)
{
    // The keys are the plural path segments, matched exactly; the values are put into the middle
    // of a sentence.
    static const struct {
        const char* collection;
        const char* record;
    } names[] = {{"books", "book"}, {"categories", "category"}, {"authors", "author"}, {"publishers", "publisher"},
        {"users", "user"}, {"lends", "lend"}};
    for (const auto& name : names)
        if (collection == QLatin1String(name.collection))
            return QString::fromLatin1(name.record);
    // An unlisted collection still gives a readable text: "the record may have been deleted".
    return QStringLiteral("record");
}

QString didNotAnswer(const QString& mayHave, const QString& check)
{
    // Both texts go in by one arg call, so a percent mark inside the first is not filled by the
    // second.
    return QStringLiteral("The library did not answer; %1. %2 before trying again").arg(mayHave, check);
}

}  // namespace

std::optional<QString> unansweredWriteMessage(const QByteArray& verb, const QString& path)
{
    if (verb == "GET" || verb == "HEAD")
        return std::nullopt;
    // Empty parts are dropped, so "/admin/books/" gives admin and books, and "/" gives nothing to
    // name.
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    const QString& first = parts.first();
    if (first == QLatin1String("lends"))
        return didNotAnswer(QStringLiteral("the lend may have been made"), QStringLiteral("Check Lend List"));
    if (first == QLatin1String("auth")) {
        const QString what = parts.mid(1).join(QLatin1Char('/'));
        if (what == QLatin1String("register"))
            return didNotAnswer(QStringLiteral("the account may have been made"), QStringLiteral("Try signing in"));
        if (what == QLatin1String("forgot-password/send-otp"))
            return didNotAnswer(QStringLiteral("the code may have been sent"), QStringLiteral("Check your mail"));
        if (what == QLatin1String("forgot-password/reset"))
            return didNotAnswer(
                QStringLiteral("the password may have been changed"), QStringLiteral("Try signing in with it"));
        return std::nullopt;  // signing in or out again does no harm
    }
    if (first == QLatin1String("admin") && parts.size() >= 2) {
        const QString record = recordOf(parts.at(1));
        const QString check = QStringLiteral("Check the list");
        // Tested before the verb, or a PUT to "/admin/lends/return/7" would speak of changes to
        // the lend.
        if (parts.size() >= 3 && parts.at(2) == QLatin1String("return"))
            return didNotAnswer(QStringLiteral("the return may have been recorded"), check);
        if (verb == "DELETE")
            return didNotAnswer(QStringLiteral("the %1 may have been deleted").arg(record), check);
        if (verb == "PUT")
            return didNotAnswer(QStringLiteral("the changes to the %1 may have been saved").arg(record), check);
        // Whatever verb is left counts as adding: POST to "/admin/categories" gives "the category
        // may have been added".
        return didNotAnswer(QStringLiteral("the %1 may have been added").arg(record), check);
    }
    // A bare "/admin" ends here too, as it names no collection.
    return didNotAnswer(QStringLiteral("the change may have been made"), QStringLiteral("Check"));
}
