#pragma once

#include <QString>
#include <stdexcept>

// A reply (or stored value) that does not have the shape a record needs.
// The text names the record and the key, and is shown to the user unchanged.
class DecodeError : public std::runtime_error {
public:
    explicit DecodeError(const QString& text)
        : std::runtime_error(text.toStdString())
    {
    }
};
