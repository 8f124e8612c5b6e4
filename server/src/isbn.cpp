/*
 * Typed text is first stripped to bare characters, and its length then picks the path. Ten
 * characters are tested by the ISBN-10 sum and rebuilt under 978; thirteen need a known prefix and
 * a matching last digit. Every refusal leaves the number empty and carries a message.
 */
#include "isbn.h"

namespace sb {

namespace {

char ean13CheckDigit(std::string_view twelve)
{
    int sum = 0;
    for (std::size_t i = 0; i < 12; ++i)
        sum += (twelve[i] - '0') * (i % 2 ? 3 : 1);
    // The outer % 10 turns 10 into 0 when the sum ends in 0. For 978030640615 the sum is 93, so
    // the digit is 7.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

bool allDigits(std::string_view text)
{
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

IsbnCheck checkIsbn(std::string_view text)
{
    std::string digits;
    for (const char c : text)
        if (c != '-' && c != ' ')
            digits += c == 'x' ? 'X' : c;
    if (digits.size() == 10) {
        if (!allDigits(std::string_view(digits).substr(0, 9))
            || !(digits[9] == 'X' || (digits[9] >= '0' && digits[9] <= '9')))
            return {std::nullopt, "An ISBN-10 has nine digits and a last digit or X."};
        // Weights run from 10 down to 1, X counting 10: 0306406152 sums to 132, which is 12 * 11.
        int sum = 0;
        for (std::size_t i = 0; i < 10; ++i)
            sum += static_cast<int>(10 - i) * (digits[i] == 'X' ? 10 : digits[i] - '0');
        if (sum % 11 != 0)
            return {std::nullopt, "The ISBN's check digit is wrong: check the number."};
        // The old check digit is left out because the new prefix and weights need their own.
        std::string isbn = "978" + digits.substr(0, 9);
        isbn += ean13CheckDigit(isbn);
        return {isbn, {}};
    }
    if (digits.size() != 13 || !allDigits(digits))
        return {std::nullopt, "An ISBN has 10 or 13 digits (hyphens and spaces may separate them)."};
    if (digits.rfind("978", 0) != 0 && digits.rfind("979", 0) != 0)
        return {std::nullopt, "An ISBN-13 begins with 978 or 979."};
    if (ean13CheckDigit(digits) != digits[12])
        return {std::nullopt, "The ISBN's check digit is wrong: check the number."};
    return {digits, {}};
}

}  // namespace sb
