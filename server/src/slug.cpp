/*
 * Turns a name or title into text fit for an address, then finds a form of it that no other row of
 * a table holds. slugify walks the text byte by byte, folds letters to ASCII through a table and
 * holds back separators until another letter or digit follows. Its result can serve as the base
 * that uniqueSlug looks up and numbers when taken. The two share no state, and only uniqueSlug
 * reads the database.
 */
#include "slug.h"

#include <iterator>
#include <string_view>

namespace sb {

namespace {

// The plain letters of Latin letters with marks (U+00C0 to U+017F), so that
// "Ångström" reads "angstrom" in an address rather than losing its letters.
// Empty where the code point is not a letter (× and ÷).
constexpr const char* latinFolds[] = {
    // U+00C0
    "a",
    "a",
    "a",
    "a",
    "a",
    "a",
    "ae",
    "c",
    "e",
    "e",
    "e",
    "e",
    "i",
    "i",
    "i",
    "i",
    "d",
    "n",
    "o",
    "o",
    "o",
    "o",
    "o",
    "",
    "o",
    "u",
    "u",
    "u",
    "u",
    "y",
    "th",
    "ss",
    // U+00E0
    "a",
    "a",
    "a",
    "a",
    "a",
    "a",
    "ae",
    "c",
    "e",
    "e",
    "e",
    "e",
    "i",
    "i",
    "i",
    "i",
    "d",
    "n",
    "o",
    "o",
    "o",
    "o",
    "o",
    "",
    "o",
    "u",
    "u",
    "u",
    "u",
    "y",
    "th",
    "y",
    // U+0100
    "a",
    "a",
    "a",
    "a",
    "a",
    "a",
    "c",
    "c",
    "c",
    "c",
    "c",
    "c",
    "c",
    "c",
    "d",
    "d",
    "d",
    "d",
    "e",
    "e",
    "e",
    "e",
    "e",
    "e",
    "e",
    "e",
    "e",
    "e",
    "g",
    "g",
    "g",
    "g",
    "g",
    "g",
    "g",
    "g",
    "h",
    "h",
    "h",
    "h",
    "i",
    "i",
    "i",
    "i",
    "i",
    "i",
    "i",
    "i",
    "i",
    "i",
    "ij",
    "ij",
    "j",
    "j",
    "k",
    "k",
    "k",
    "l",
    "l",
    "l",
    "l",
    "l",
    "l",
    "l",
    "l",
    "l",
    "l",
    "n",
    "n",
    "n",
    "n",
    "n",
    "n",
    "n",
    "n",
    "n",
    "o",
    "o",
    "o",
    "o",
    "o",
    "o",
    "oe",
    "oe",
    "r",
    "r",
    "r",
    "r",
    "r",
    "r",
    "s",
    "s",
    "s",
    "s",
    "s",
    "s",
    "s",
    "s",
    "t",
    "t",
    "t",
    "t",
    "t",
    "t",
    "u",
    "u",
    "u",
    "u",
    "u",
    "u",
    "u",
    "u",
    "u",
    "u",
    "u",
    "u",
    "w",
    "w",
    "y",
    "y",
    "y",
    "z",
    "z",
    "z",
    "z",
    "z",
    "z",
    "s",
};
// slugify indexes the table with the code point less 0xC0, so each of the 192 code points needs
// its own entry, in order; one lost line would shift every letter after it.
static_assert(std::size(latinFolds) == 0x180 - 0xC0);

// The code point of a two-byte UTF-8 sequence at `at`, or 0 when there is none.
char32_t twoByteCodePoint(const std::string& text, std::size_t at)
{
    // "é" is C3 A9: the lead gives 3, the next byte 0x29, and (3 << 6) | 0x29 is 0xE9, entry 41 of
    // the table, "e".
    const auto lead = static_cast<unsigned char>(text[at]);
    if ((lead & 0xE0) != 0xC0 || at + 1 >= text.size())
        return 0;
    const auto next = static_cast<unsigned char>(text[at + 1]);
    if ((next & 0xC0) != 0x80)
        return 0;
    return static_cast<char32_t>(((lead & 0x1F) << 6) | (next & 0x3F));
}

}  // namespace

std::string slugify(const std::string& text, const std::string& fallback)
{
    std::string slug;
    // A separator is only remembered here and written by the next append, so a run of them gives
    // one hyphen and leading ones give none: " The -- Sea!" becomes "the-sea".
    bool pendingHyphen = false;
    auto append = [&](std::string_view letters) {
        if (pendingHyphen && !slug.empty())
            slug += '-';
        pendingHyphen = false;
        slug += letters;
    };
    for (std::size_t at = 0; at < text.size() && slug.size() < 80; ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            append(std::string_view(reinterpret_cast<const char*>(&c), 1));
        } else if (c >= 'A' && c <= 'Z') {
            const char lower = static_cast<char>(c - 'A' + 'a');
            append(std::string_view(&lower, 1));
        } else if (c < 0x80) {
            pendingHyphen = true;  // other ASCII separates words
        } else if (const char32_t point = twoByteCodePoint(text, at); point >= 0xC0 && point < 0x180) {
            const std::string_view folded = latinFolds[point - 0xC0];
            if (folded.empty())
                pendingHyphen = true;
            else
                append(folded);
            // The second byte of the pair is used up as well; the loop's own ++at passes the
            // first.
            ++at;
        }
        // Bytes of other scripts are dropped.
    }
    // The loop checks the length before an append, which can add a hyphen and two letters, so 79
    // may grow to 82. All of it is ASCII, so the cut cannot split a character.
    if (slug.size() > 80)
        slug.resize(80);
    return slug.empty() ? fallback : slug;
}

std::string uniqueSlug(Connection& db, const std::string& table, const std::string& base, std::int64_t exceptId)
{
    // Leaving out exceptId lets a record being renamed keep the slug it already has.
    auto taken = [&](const std::string& candidate) {
        auto st = db.prepare("SELECT 1 FROM " + table + " WHERE slug = ? AND id <> ?");
        st.bindAll(candidate, exceptId);
        return st.step();
    };
    if (!taken(base))
        return base;
    // The plain base counts as the first, so numbering starts at 2: with "dune" and "dune-2" taken
    // the result is "dune-3". The suffix comes on top of the length of the base, and nothing is
    // reserved until the caller stores the slug.
    for (int suffix = 2;; ++suffix) {
        const std::string candidate = base + "-" + std::to_string(suffix);
        if (!taken(candidate))
            return candidate;
    }
}

}  // namespace sb
