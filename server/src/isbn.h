// Book numbers: an ISBN as a person types it (ISBN-10 or ISBN-13, with hyphens
// or spaces) made into the ISBN-13 the library keeps.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sb {

struct IsbnCheck {
    std::optional<std::string> isbn13;  // set when the number is good
    std::string problem;  // else what is wrong, as a message says it
};

// Hyphens and spaces are dropped; an ISBN-10 (last digit 0-9 or X) becomes the
// ISBN-13 with prefix 978. The check digit must be right.
IsbnCheck checkIsbn(std::string_view text);

}  // namespace sb
