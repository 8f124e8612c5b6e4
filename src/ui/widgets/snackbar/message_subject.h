#pragma once

#include <QString>

// What a message card is about. The newest message about a subject replaces the older
// ones (MessageHost), so a card the screen has since contradicted does not stay.
namespace MessageSubject {
// Signing in, registering, resetting a password, and being asked to sign in.
inline QString account()
{
    return QStringLiteral("account");
}
// A reader list or page loading from the library (the home grid, a category, a book).
inline QString catalogue()
{
    return QStringLiteral("catalogue");
}
// A reader's borrowing of a book.
inline QString borrowing()
{
    return QStringLiteral("borrowing");
}
// The library this desk uses.
inline QString libraryAddress()
{
    return QStringLiteral("libraryAddress");
}
// Saving or loading one administration record of the list at `listPath`.
inline QString record(const QString& listPath)
{
    return QStringLiteral("record:") + listPath;
}
}  // namespace MessageSubject
