/*
 * Checks a typed book number and brings it to one form, 13 digits without separators. checkIsbn
 * strips hyphens and spaces, then goes by length: an ISBN-10 is verified and converted, an ISBN-13
 * is verified and returned.
 */
#include "core/form/isbn_check.h"

namespace {

QChar ean13CheckDigit(const QString& twelve)
{
    // Reads only the first 12 characters, so a full ISBN-13 may be passed as well. For
    // 978030640615 the sum is 93, which gives 7; the outer % 10 turns a 10 into 0.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += twelve[i].digitValue() * (i % 2 ? 3 : 1);
    return QChar(u'0' + (10 - sum % 10) % 10);
}

bool allDigits(QStringView text)
{
    // Compares with ASCII digits because QChar::isDigit would let digits of other scripts through.
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

}  // namespace

IsbnCheck checkIsbn(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c != u'-' && c != u' ')
            digits += c == u'x' ? QChar(u'X') : c;
    if (digits.size() == 10) {
        const QChar last = digits[9];
        if (!allDigits(QStringView(digits).first(9)) || !(last == u'X' || (last >= u'0' && last <= u'9')))
            return {std::nullopt, QStringLiteral("An ISBN-10 has nine digits and a last digit or X.")};
        // X can only be the last character by now, where it counts 10. For 0306406152 the sum is
        // 132, or 12 times 11, so it passes.
        int sum = 0;
        for (int i = 0; i < 10; ++i)
            sum += (10 - i) * (digits[i] == u'X' ? 10 : digits[i].digitValue());
        if (sum % 11 != 0)
            return {std::nullopt, QStringLiteral("The ISBN's check digit is wrong: check the number.")};
        // The old check digit is dropped and a new one computed, since the two forms use different
        // sums: 0306406152 becomes 9780306406157.
        QString isbn = QStringLiteral("978") + digits.first(9);
        isbn += ean13CheckDigit(isbn);
        return {isbn, {}};
    }
    if (digits.size() != 13 || !allDigits(digits))
        return {std::nullopt, QStringLiteral("An ISBN has 10 or 13 digits (hyphens and spaces may separate them).")};
    if (!digits.startsWith(QLatin1String("978")) && !digits.startsWith(QLatin1String("979")))
        return {std::nullopt, QStringLiteral("An ISBN-13 begins with 978 or 979.")};
    if (ean13CheckDigit(digits) != digits[12])
        return {std::nullopt, QStringLiteral("The ISBN's check digit is wrong: check the number.")};
    return {digits, {}};
}
