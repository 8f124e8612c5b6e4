#pragma once

#include <QString>
#include <optional>

// A book number as a person types it: an ISBN-10 or ISBN-13, hyphens and spaces
// allowed. Judged as the service judges it, so a mistyped number is refused on the
// field before the form is sent.
struct IsbnCheck {
    std::optional<QString> isbn13;  // set when the number is good
    QString problem;  // else what is wrong, in the service's words
};

IsbnCheck checkIsbn(const QString& text);
