// The pure pieces whose faults would be hard to see through HTTP: date texts,
// picture sniffing, slugs and the case folding of names.
#include "date_text.h"
#include "images.h"
#include "slug.h"
#include "validation.h"
#include <doctest/doctest.h>

#include "test_support.h"

using namespace sbtest;

TEST_CASE("date_texts_the_client_sends_are_read_and_normalised")
{
    struct Case {
        const char* input;
        const char* expected;  // nullptr: refused
    };
    const Case cases[] = {
        {"2023-05-17 00:00:00.000", "2023-05-17T00:00:00.000"},  // the forms' own format
        {"2023-05-17 00:00:00.000123Z", "2023-05-17T00:00:00.000Z"},
        {"2023-05-17", "2023-05-17T00:00:00.000"},
        {"2023-05-17T08:30", "2023-05-17T08:30:00.000"},
        {"2023-05-17T08:30:15.5+02:00", "2023-05-17T08:30:15.500+02:00"},
        {"2024-02-29", "2024-02-29T00:00:00.000"},
        {"2023-02-29", nullptr},
        {"2023-13-01", nullptr},
        {"2023-05-17T24:00", nullptr},
        {"17/05/2023", nullptr},
        {"2023-05-17T08:30:00Zjunk", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto parsed = sb::parseDateTime(c.input);
        if (!c.expected) {
            if (parsed)
                FAIL_CHECK((std::string("accepted ") + c.input));
            continue;
        }
        if (!parsed) {
            FAIL_CHECK((std::string("refused ") + c.input));
            continue;
        }
        CHECK_EQ(parsed->text(), std::string(c.expected));
    }
}

TEST_CASE("date_order_respects_zones")
{
    const auto early = sb::parseDateTime("2024-03-01T10:00:00+02:00");  // 08:00 UTC
    const auto late = sb::parseDateTime("2024-03-01T09:00:00Z");
    REQUIRE((early && late));
    CHECK(early->orderKey() < late->orderKey());
    CHECK(sb::parseDateTime("2024-03-08")->orderKey() > sb::parseDateTime("2024-03-01 23:59:59.999")->orderKey());
}

TEST_CASE("pictures_are_judged_by_their_bytes")
{
    CHECK_EQ(sb::imageExtension(tinyPng()).value_or("none"), std::string("png"));
    CHECK_EQ(sb::imageExtension(std::string("\xFF\xD8\xFF\xE0rest", 8)).value_or("none"), std::string("jpg"));
    CHECK_EQ(sb::imageExtension(std::string("RIFF\x10\0\0\0WEBPVP8 ", 16)).value_or("none"), std::string("webp"));
    CHECK(!sb::imageExtension("<svg xmlns='http://www.w3.org/2000/svg'/>"));
    CHECK(!sb::imageExtension("GIF89a"));
    CHECK(!sb::imageExtension(std::string("RIFF\x10\0\0\0WAVEfmt ", 16)));
    CHECK(!sb::imageExtension(""));
}

TEST_CASE("slugs_keep_only_plain_words")
{
    CHECK_EQ(sb::slugify("The Silent River", "book"), std::string("the-silent-river"));
    CHECK_EQ(sb::slugify("  C++ -- for  Everyone! ", "book"), std::string("c-for-everyone"));
    CHECK_EQ(sb::slugify("../../etc/passwd", "book"), std::string("etc-passwd"));
    CHECK_EQ(sb::slugify("'; DROP TABLE books; --", "book"), std::string("drop-table-books"));
    CHECK_EQ(sb::slugify("日本語", "book"), std::string("book"));
}

TEST_CASE("names_fold_to_lower_case_in_every_script")
{
    // Stray bytes (not UTF-8) stay as they are.
    const std::pair<std::string, std::string> cases[] = {
        {"Fiction", "fiction"},
        {"ÉMIGRÉ LETTERS", "émigré letters"},
        {"ΙΣΤΟΡΊΑ", "ιστορία"},
        {"ИСТОРИЯ", "история"},
        {"Ⓐ𐐀", "ⓐ𐐨"},
        {"日本語 1984", "日本語 1984"},
        {"A\xFF\xC3 B", "a\xFF\xC3 b"},
    };
    for (const auto& [text, folded] : cases) {
        CAPTURE(text);
        CHECK_EQ(sb::foldCase(text), folded);
    }
}
