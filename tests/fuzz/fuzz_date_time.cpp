// The date-time reader: any text is refused or read as a date-time whose written
// text reads back as the same value and the same text.
#include "fuzz_check.h"
#include "models/date_time.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    // Bytes that are not valid UTF-8 become replacement characters here, so the parser is also
    // tried on text that no keyboard would give.
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    const std::optional<DateTime> read = DateTime::parse(text);
    // A refusal is a correct outcome; the checks below apply only to text that was read.
    if (!read)
        return 0;
    fuzzCheck(read->date().isValid() && read->date().year() >= 1 && read->date().year() <= 9999,
        "a date is read only within the years 1 to 9999", text);
    fuzzCheck(read->hour() >= 0 && read->hour() <= 23 && read->minute() >= 0 && read->minute() <= 59
            && read->second() >= 0 && read->second() <= 59 && read->microsecond() >= 0 && read->microsecond() <= 999999,
        "the time of day is in range", text);
    fuzzCheck(read->toQDateTime().isValid(), "a date-time read converts to a valid QDateTime", text);

    const QString written = read->toText();
    const std::optional<DateTime> again = DateTime::parse(written);
    // This check must come before again is dereferenced: it aborts on an empty optional, which the
    // next lines could not read.
    fuzzCheck(again.has_value(), "the written text can be read", text + QStringLiteral(" -> ") + written);
    fuzzCheck(
        *again == *read, "the written text reads back as the same value", text + QStringLiteral(" -> ") + written);
    // Comparing texts as well catches a difference that the equality of two values might leave
    // out.
    fuzzCheck(again->toText() == written, "reading and writing again gives the same text", written);
    fuzzCheck(again->hash() == read->hash(), "equal date-times hash alike", written);
    return 0;
}
