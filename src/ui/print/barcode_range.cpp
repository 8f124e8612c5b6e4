/*
 * Splits a barcode into an upper-cased prefix and a trailing number, and tests membership by equal
 * prefix and numeric order, so leading zeros do not count.
 */
#include "barcode_range.h"

#include <QRegularExpression>

#include <utility>

namespace {

// The letters in front and the number at the end: "C-000123" → ("C-", 123).
std::optional<std::pair<QString, qulonglong>> split(const QString& barcode)
{
    // The prefix is lazy, so the trailing digits, up to 18, go to the number, which then fits 64
    // bits; with more digits, the leading ones stay in the prefix.
    static const QRegularExpression form(QStringLiteral("^([A-Za-z0-9.\\-]*?)([0-9]{1,18})$"));
    const auto match = form.match(barcode.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    return std::pair{match.captured(1).toUpper(), match.captured(2).toULongLong()};
}

}  // namespace

std::optional<BarcodeRange> BarcodeRange::between(const QString& from, const QString& to)
{
    const auto low = split(from);
    const auto high = split(to);
    if (!low || !high || low->first != high->first)
        return std::nullopt;
    BarcodeRange range;
    range.m_prefix = low->first;
    range.m_low = std::min(low->second, high->second);
    range.m_high = std::max(low->second, high->second);
    return range;
}

bool BarcodeRange::contains(const QString& barcode) const
{
    const auto parts = split(barcode);
    return parts && parts->first == m_prefix && parts->second >= m_low && parts->second <= m_high;
}
