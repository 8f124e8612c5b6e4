#pragma once

#include <QString>

// When typing in a search box sends a search: from three characters on, since one or
// two match too much to be worth a request. An empty box goes back to the whole list;
// one or two characters leave what is shown as it is.
namespace SearchText {

inline constexpr int minimumLength = 3;

inline bool startsSearch(const QString& text)
{
    return text.size() >= minimumLength;
}

}  // namespace SearchText
