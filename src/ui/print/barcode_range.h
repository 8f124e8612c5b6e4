#pragma once

#include <QString>

#include <optional>

// A range of barcodes as a person types it, "C000100" to "C000150": the same letters in front, and
// the number after them from one end to the other (in either order, without regard to case).
// Barcodes are compared by that number, so "C99" lies between "C1" and "C100".
class BarcodeRange {
public:
    // Nothing when the two ends do not share their letters or do not end in a number.
    static std::optional<BarcodeRange> between(const QString& from, const QString& to);
    bool contains(const QString& barcode) const;
    QString prefix() const { return m_prefix; }

private:
    QString m_prefix;  // upper case
    qulonglong m_low = 0;
    qulonglong m_high = 0;
};
