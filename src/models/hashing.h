/*
 * Folds a record's fields into one running seed: add() picks a hashOf overload by type, and
 * optionals and vectors recurse into their contents. The order of add() calls affects the result,
 * and a type without its own overload must have a hash() method.
 */
#pragma once

#include <QHash>
#include <QString>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// Builds a hash from the same fields that equality compares, so equal records
// always hash alike.
class HashBuilder {
public:
    template <class T> HashBuilder& add(const T& value)
    {
        mix(hashOf(value));
        return *this;
    }
    std::size_t result() const { return m_seed; }

private:
    std::size_t m_seed = 0;

    void mix(std::size_t h) { m_seed ^= h + 0x9e3779b97f4a7c15ULL + (m_seed << 6) + (m_seed >> 2); }

    static std::size_t hashOf(const QString& v) { return qHash(v); }
    static std::size_t hashOf(int v) { return std::hash<int>{}(v); }
    static std::size_t hashOf(bool v) { return std::hash<bool>{}(v); }
    // Absent gives 0, while a present value whose own hash is 0 gives 0 * 31 + 1 = 1.
    template <class T> static std::size_t hashOf(const std::optional<T>& v) { return v ? hashOf(*v) * 31 + 1 : 0; }
    template <class T> static std::size_t hashOf(const std::vector<T>& v)
    {
        HashBuilder b;
        b.add(int(v.size()));
        for (const auto& e : v)
            b.add(e);
        return b.result();
    }
    template <class T> static std::size_t hashOf(const T& v) { return v.hash(); }
};
