// The pure pieces whose faults would be hard to see through HTTP: date texts,
// picture sniffing, slugs, the case folding of names and the statements as
// PostgreSQL takes them.
#include "api.h"
#include "date_text.h"
#include "forwarded_for.h"
#include "images.h"
#include "isbn.h"
#include "library_calendar.h"
#include "slug.h"
#include "validation.h"
#include <doctest/doctest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>

#include "picture_decoding.h"
#include "postgres_engine.h"
#include "served_cover.h"
#include "test_support.h"
#include <filesystem>
#include <fstream>
#include <iterator>
#include <turbojpeg.h>
#include <unistd.h>
#include <vector>

using namespace sbtest;

namespace {
// A sign-in body padded with an array of `count` empty objects.
std::string paddedBody(std::size_t count)
{
    // The text stops inside the open array; the return statement closes the array and the object.
    // With a count of 0, "pad" is an empty array and the body is still valid JSON.
    std::string body = R"({"email":"a@example.test","password":"whatever-1","pad":[)";
    // The first member takes two bytes and each later one three, so the loop adds at most 3 *
    // count bytes and never makes the string grow.
    body.reserve(body.size() + 3 * count);
    for (std::size_t i = 0; i < count; ++i)
        body += i ? ",{}" : "{}";
    return body + "]}";
}

// Seconds spent on `read`, the best of three.
template <typename Read> double bestSeconds(Read read)
{
    // A start value far above a real run, so the first run replaces it.
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        // steady_clock does not jump when the machine's time is set, so a run cannot come out
        // negative. Taking the smallest of three drops runs that other processes slowed.
        const auto start = std::chrono::steady_clock::now();
        read();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
}  // namespace

TEST_CASE("date_texts_the_client_sends_are_read_and_normalised")
{
    // The expected texts show the normal form: a T between date and time, seconds written out and
    // three digits of fraction. A zone is there only when the input named one, and it is kept as
    // written rather than converted to UTC.
    struct Case {
        const char* input;
        const char* expected;  // nullptr: refused
    };
    // The fraction is brought to milliseconds in both directions: .000123 is cut to .000, and .5
    // becomes .500. The two 29 February rows differ only in the year, 2024 being a leap year and
    // 2023 not. Text left over after a complete date and time, as in "Zjunk", is a refusal.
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
    // FAIL_CHECK notes the failure and goes on, so one wrong row does not hide the rows after it.
    for (const auto& c : cases) {
        const auto parsed = sb::parseDateTime(c.input);
        // Rows without an expected text leave the loop here; going on would build a std::string
        // from a null pointer.
        if (!c.expected) {
            if (parsed)
                FAIL_CHECK((std::string("accepted ") + c.input));
            continue;
        }
        // An empty optional must not be dereferenced by the check at the end of the loop, hence
        // the continue.
        if (!parsed) {
            FAIL_CHECK((std::string("refused ") + c.input));
            continue;
        }
        CHECK_EQ(parsed->text(), std::string(c.expected));
    }
}

TEST_CASE("date_order_respects_zones")
{
    // As plain text 10:00 sorts after 09:00. Only a key that takes off the zone, giving 08:00
    // against 09:00 UTC, puts this one first.
    const auto early = sb::parseDateTime("2024-03-01T10:00:00+02:00");  // 08:00 UTC
    const auto late = sb::parseDateTime("2024-03-01T09:00:00Z");
    REQUIRE((early && late));
    CHECK(early->orderKey() < late->orderKey());
    // Midnight of the 8th against the last millisecond of the 1st, one written as a bare date and
    // the other with a space. The key must compare the day before the time and not depend on the
    // spelling.
    CHECK(sb::parseDateTime("2024-03-08")->orderKey() > sb::parseDateTime("2024-03-01 23:59:59.999")->orderKey());
}

TEST_CASE("pictures_are_judged_by_their_bytes")
{
    // value_or turns a refusal into the text "none", so a failing check prints what came back
    // instead of reading an empty optional.
    CHECK_EQ(sb::imageExtension(tinyPng()).value_or("none"), std::string("png"));
    CHECK_EQ(sb::imageExtension(std::string("\xFF\xD8\xFF\xE0rest", 8)).value_or("none"), std::string("jpg"));
    // The length is given because the text holds zero bytes, where a plain C string would end. It
    // adds up as RIFF 4, size field 4, WEBP 4 and "VP8 " 4, which makes 16.
    CHECK_EQ(sb::imageExtension(std::string("RIFF\x10\0\0\0WEBPVP8 ", 16)).value_or("none"), std::string("webp"));
    CHECK(!sb::imageExtension("<svg xmlns='http://www.w3.org/2000/svg'/>"));
    CHECK(!sb::imageExtension("GIF89a"));
    // The same RIFF container with another form type. The bytes at offset 8 decide, so a check of
    // the first four alone would take a sound file for a picture.
    CHECK(!sb::imageExtension(std::string("RIFF\x10\0\0\0WAVEfmt ", 16)));
    CHECK(!sb::imageExtension(""));
}

TEST_CASE("only_whole_pictures_decode")
{
    const std::string png = tinyPng(), jpeg = tinyJpeg(), webp = tinyWebp();
    // The helpers return an empty string when encoding fails. Stopping here keeps the cuts below
    // meaningful: webp.size() - 8 would wrap round on an empty picture.
    REQUIRE((!jpeg.empty() && !webp.empty()));
    const std::string html = "<html><script>alert(1)</script></html>";
    // A PNG header that announces 100 000 x 100 000 pixels: refused before any buffer is made.
    std::string hugePng = png;
    // Width and height start at offset 16, after the 8 byte signature and the 4 byte length and 4
    // byte type of the IHDR chunk. Both are big-endian, and 0x000186A0 is 100 000.
    hugePng.replace(16, 8, std::string("\0\x01\x86\xA0\0\x01\x86\xA0", 8));
    // A PNG chunk's checksum covers its type and data, here 4 + 13 = 17 bytes from offset 12. It
    // is worked out anew so that the picture is refused for its size and not for a broken
    // checksum.
    const auto crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(hugePng.data() + 12), 17));
    // The checksum sits right after the data, at offset 12 + 17 = 29, with the most significant
    // byte first: the shifts are 24, 16, 8 and 0.
    for (int i = 0; i < 4; ++i)
        hugePng[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    struct Case {
        const char* name;
        std::string bytes;
        const char* extension;
        bool whole;
    };
    // The damaged rows keep a valid beginning, which a look at the signature alone would accept;
    // it takes a full decode to tell them from whole pictures. In the last row the bytes are whole
    // but do not match the extension they are judged by.
    const Case cases[] = {
        {"png", png, "png", true},
        {"jpeg", jpeg, "jpg", true},
        {"webp", webp, "webp", true},
        {"png signature, then html", png.substr(0, 8) + html, "png", false},
        {"jpeg signature, then html", jpeg.substr(0, 3) + html, "jpg", false},
        {"webp header, then svg", webp.substr(0, 12) + "<svg xmlns='http://www.w3.org/2000/svg'/>", "webp", false},
        {"png cut short", png.substr(0, png.size() - 20), "png", false},
        {"jpeg cut short", jpeg.substr(0, jpeg.size() * 2 / 3), "jpg", false},
        {"webp cut short", webp.substr(0, webp.size() - 8), "webp", false},
        {"png announcing 10 gigapixels", hugePng, "png", false},
        {"png bytes judged as jpeg", png, "jpg", false},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        CHECK_EQ(sb::decodesWhole(c.bytes, c.extension), c.whole);
    }
}

namespace {
// A picture made by ImageMagick's convert from `arguments`, written as `name`
// (a prefix such as "PNG48:" before the name picks the encoding).
std::string convertedPicture(const std::string& arguments, const std::string& name)
{
    // The process id in the folder's name keeps two test runs on one machine from writing over
    // each other's pictures.
    const auto folder = std::filesystem::temp_directory_path() / ("sb-covers-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // "PNG48:f.png" is split into the prefix "PNG48:" and the file f.png. The prefix goes to
    // convert only and must not become part of the path that is read back.
    const auto colon = name.find(':');
    const std::string file = (folder / name.substr(colon == std::string::npos ? 0 : colon + 1)).string();
    const std::string prefix = colon == std::string::npos ? "" : name.substr(0, colon + 1);
    // The arguments go to the shell unquoted because they have to split into words. The # of a
    // colour such as xc:#3366cc stands inside a word, so the shell does not take it as the start
    // of a comment.
    const std::string command = "convert " + arguments + " '" + prefix + file + "' </dev/null";
    // An empty string stands for a failed convert, for instance when ImageMagick is not installed.
    // The callers REQUIRE a non-empty picture, so this shows up as a failure and not as a skipped
    // row.
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

TEST_CASE("uploads_of_every_kind_people_make_are_taken_and_served_at_most_1200_pixels")
{
    struct Case {
        const char* name;
        const char* arguments;
        const char* file;
        sb::Size served;
        const char* servedAs;
    };
    const char* blue = "-size 300x450 xc:#3366cc";
    const char* large = "-size 2400x3600 xc:#3366cc";
    // The longer side is brought down to 1200 and the other follows: 2400 x 3600 becomes 800 x
    // 1200. For 3601 x 2400 the height is 1200 * 2400 / 3601 = 799.8, and 799 shows that it is
    // rounded down. A picture made smaller is expected as JPEG, except the one with alpha, which
    // JPEG cannot hold and which stays PNG.
    const Case cases[] = {
        {"jpeg baseline 4:2:0", blue, "a.jpg", {300, 450}, "jpg"},
        {"jpeg 4:4:4", "-size 300x450 xc:#3366cc -sampling-factor 1x1", "b.jpg", {300, 450}, "jpg"},
        {"jpeg progressive", "-size 300x450 xc:#3366cc -interlace Plane", "c.jpg", {300, 450}, "jpg"},
        {"jpeg greyscale", "-size 300x450 xc:#808080 -colorspace Gray", "d.jpg", {300, 450}, "jpg"},
        {"jpeg cmyk", "-size 300x450 xc:#3366cc -colorspace CMYK", "e.jpg", {300, 450}, "jpg"},
        {"png 16-bit", "-size 300x450 xc:#3366cc -depth 16", "PNG48:f.png", {300, 450}, "png"},
        {"png palette", "-size 300x450 xc:#3366cc", "PNG8:g.png", {300, 450}, "png"},
        {"png interlaced", "-size 300x450 xc:#3366cc -interlace PNG", "h.png", {300, 450}, "png"},
        {"webp lossless with alpha", "-size 300x450 xc:none -define webp:lossless=true", "i.webp", {300, 450}, "webp"},
        {"large jpeg", large, "j.jpg", {800, 1200}, "jpg"},
        {"large progressive cmyk jpeg", "-size 2400x3600 xc:#3366cc -colorspace CMYK -interlace Plane", "k.jpg",
            {800, 1200}, "jpg"},
        {"large wide png", "-size 3601x2400 xc:#3366cc", "PNG24:l.png", {1200, 799}, "jpg"},
        {"large png with alpha", "-size 2400x3600 xc:#3366cc -alpha on -channel A -evaluate set 50% +channel",
            "PNG32:m.png", {800, 1200}, "png"},
        {"large 16-bit png", "-size 2400x3600 xc:#3366cc -depth 16", "PNG48:n.png", {800, 1200}, "jpg"},
        {"large webp", large, "o.webp", {800, 1200}, "jpg"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.name);
        const std::string bytes = convertedPicture(c.arguments, c.file);
        REQUIRE(!bytes.empty());
        // The extension comes from the bytes, as for an upload, and not from the file name in the
        // table.
        const auto extension = sb::imageExtension(bytes);
        REQUIRE(extension);
        CHECK(sb::decodesWhole(bytes, *extension));
        const sb::ServedCover served = sb::servedCover(bytes, *extension);
        CHECK_EQ(served.extension, std::string(c.servedAs));
        // The served bytes go through the same full decode as the upload, so a result that is cut
        // short or labelled with the wrong format fails here.
        CHECK(sb::decodesWhole(served.bytes, served.extension));
        const sb::Size size = sb::pictureSize(served.bytes, served.extension);
        CHECK_EQ(size.width, c.served.width);
        CHECK_EQ(size.height, c.served.height);
        // A served width of 300 marks the small rows, since the large ones come out 800 or 1200
        // wide. Equal bytes prove that no new encoding took place.
        if (size.width == 300)
            CHECK(served.bytes == bytes);  // small enough: kept as sent
    }
}

TEST_CASE("a_served_cover_is_turned_as_its_upload_and_keeps_its_colours")
{
    // Orientation 6 (a quarter turn to the right) on a picture stored 3600 x 2400:
    // "Exif", a little-endian TIFF header and one IFD entry, 0x0112, a SHORT.
    const std::string tiff("II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 26);
    // The tag and its two zero bytes are 6 bytes and the TIFF part is 26, so the payload is 32
    // bytes long.
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    // A JPEG segment's length counts its own two bytes but not the marker: 32 + 2 = 34, written
    // high byte first as 00 22. With a wrong length the decoder would look for the next marker in
    // the wrong place.
    const std::string segment = std::string("\xFF\xE1", 2) + static_cast<char>((payload.size() + 2) >> 8)
        + static_cast<char>((payload.size() + 2) & 0xFF) + payload;
    std::string upload = convertedPicture("-size 3600x2400 xc:#3366cc -sampling-factor 1x1", "turned.jpg");
    REQUIRE(!upload.empty());
    // Offset 2 is right behind the two-byte start-of-image marker, which has to stay first.
    upload.insert(2, segment);
    REQUIRE(sb::decodesWhole(upload, "jpg"));
    const sb::ServedCover served = sb::servedCover(upload, "jpg");
    REQUIRE_EQ(served.extension, std::string("jpg"));
    const auto exif = served.bytes.find(std::string("Exif\0\0", 6));
    CHECK_EQ(exif, 6u);  // right after the start of the picture and the segment's head
    // The whole segment must come back byte for byte, with the orientation still 6. The viewer
    // does the turning, so losing the segment would show the cover lying on its side.
    CHECK_EQ(served.bytes.compare(2, segment.size(), segment), 0);
    // Decoded, the middle is the upload's blue.
    tjhandle decoder = tjInitDecompress();
    const sb::Size size = sb::pictureSize(served.bytes, "jpg");
    // Three bytes a pixel, with the size read from the served picture and not from the upload,
    // which is larger.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(size.width) * size.height * 3);
    // The pitch of 0 tells TurboJPEG that the rows follow each other without padding; the index of
    // the middle pixel below relies on that.
    REQUIRE_EQ(
        tjDecompress2(decoder, reinterpret_cast<const unsigned char*>(served.bytes.data()),
            static_cast<unsigned long>(served.bytes.size()), rgb.data(), size.width, 0, size.height, TJPF_RGB, 0),
        0);
    tjDestroy(decoder);
    // Row times width plus column, times three bytes. At 1200 x 800 that is (400 * 1200 + 600) * 3
    // = 1 441 800.
    const unsigned char* middle = &rgb[(static_cast<std::size_t>(size.height / 2) * size.width + size.width / 2) * 3];
    // JPEG is lossy, so a few steps of difference are allowed. Swapped red and blue, or inverted
    // colours, would be far outside: 0x33 and 0xcc are 153 apart.
    CHECK(std::abs(middle[0] - 0x33) < 8);
    CHECK(std::abs(middle[1] - 0x66) < 8);
    CHECK(std::abs(middle[2] - 0xcc) < 8);
}

TEST_CASE("slugs_keep_only_plain_words")
{
    CHECK_EQ(sb::slugify("The Silent River", "book"), std::string("the-silent-river"));
    // A run of signs and spaces gives one hyphen, and none is left at either end.
    CHECK_EQ(sb::slugify("  C++ -- for  Everyone! ", "book"), std::string("c-for-everyone"));
    CHECK_EQ(sb::slugify("../../etc/passwd", "book"), std::string("etc-passwd"));
    CHECK_EQ(sb::slugify("'; DROP TABLE books; --", "book"), std::string("drop-table-books"));
    // No character here yields a plain letter or digit, so the second argument is used in place of
    // an empty slug.
    CHECK_EQ(sb::slugify("日本語", "book"), std::string("book"));
}

TEST_CASE("slugs_keep_the_letters_of_latin_names_with_marks")
{
    // One letter may become two, as Œ gives "oe" and ß below gives "ss". The apostrophe separates
    // words like any other sign.
    CHECK_EQ(sb::slugify("Ångström's Œuvre", "book"), std::string("angstrom-s-oeuvre"));
    CHECK_EQ(sb::slugify("Żółć Straße", "book"), std::string("zolc-strasse"));
    // The multiplication sign lies among the accented Latin letters in Unicode, so a table that
    // covers the range without a gap would turn it into a letter.
    CHECK_EQ(sb::slugify("2×3 Éire", "book"), std::string("2-3-eire"));
    CHECK_EQ(sb::slugify("Ελληνικά Ólafur", "book"), std::string("olafur"));
    // A stray continuation or a lead byte cut off at the end is no letter.
    CHECK_EQ(sb::slugify(std::string("a\xC3"), "book"), std::string("a"));
    // Built from single characters because in the literal "\x85b" the b would be read as one more
    // hex digit of the escape.
    CHECK_EQ(sb::slugify(std::string{'\x85', 'b'}, "book"), std::string("b"));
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

TEST_CASE("request_bodies_are_read_in_time_linear_in_their_size")
{
    // The yardstick is nlohmann's own parser without any limit, which is
    // linear: at both sizes the checked reading may cost a few times as much,
    // never the hundreds of times a reading that revisits earlier values costs
    // at 400k values. Both are timed on the same text, best of three, so a busy
    // machine slows them alike.
    const sb::JsonBodyLimits roomy{.keys = 1000, .values = 10'000'000, .depth = 32};
    // The size grows by 16. A linear reading then takes about 16 times as long, a quadratic one
    // about 256 times, so the larger size gives the latter away.
    for (const std::size_t count : {25'000u, 400'000u}) {
        CAPTURE(count);
        const std::string body = paddedBody(count);
        // Both readings check the number of members, so neither can look fast by stopping early.
        const double checked = bestSeconds([&] { REQUIRE_EQ(sb::parseRequestBody(body, roomy)["pad"].size(), count); });
        const double plain = bestSeconds([&] { REQUIRE_EQ(sb::Json::parse(body)["pad"].size(), count); });
        MESSAGE(count << " values: checked " << checked * 1000 << " ms, plain " << plain * 1000 << " ms");
        // The fixed 2 ms absorb timer and scheduling noise at the small size, where four times the
        // plain reading is itself a short time.
        CHECK(checked < 4 * plain + 0.002);
    }
}

TEST_CASE("request_bodies_past_a_limit_are_refused")
{
    struct Case {
        const char* what;
        std::string body;
        int status;
    };
    // The loop includes 1000, so the keys run from k0 to k1000, which is 1001 and one past the
    // limit.
    std::string manyKeys = "{";
    for (int i = 0; i <= 1000; ++i)
        manyKeys += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    manyKeys += "}";
    // Too many values or keys answer 413; too deep or malformed bodies answer 400. The pairs sit
    // on either side of a limit: 1 + 3 + 9 997 = 10 001 values is refused and 10 000 is taken. The
    // outer object is a level too, so 32 nested arrays make depth 33.
    const Case cases[] = {
        {"2 million values", paddedBody(2'000'000), 413},
        {"10 001 values", paddedBody(9'997), 413},  // the body, three fields and the array's members
        {"10 000 values", paddedBody(9'996), 200},
        {"1001 keys", manyKeys, 413},
        {"depth 33", "{\"a\":" + std::string(32, '[') + std::string(32, ']') + "}", 400},
        {"depth 32", "{\"a\":" + std::string(31, '[') + std::string(31, ']') + "}", 200},
        {"an array", "[1,2]", 400},
        {"broken", "{\"a\":", 400},
        {"trailing text", "{} {}", 400},
    };
    for (const auto& c : cases) {
        CAPTURE(c.what);
        // The parser returns no status, so 200 stands here for a body that was read without an
        // exception.
        int status = 200;
        try {
            sb::parseRequestBody(c.body);
        } catch (const sb::ApiError& e) {
            status = e.status;
        }
        CHECK_EQ(status, c.status);
    }
}

TEST_CASE("statements_are_rewritten_for_postgresql_outside_literals_only")
{
    // Question marks inside single or double quotes stay. A backslash does not escape in these
    // literals, so in '\' the second quote already closes, while a doubled '' keeps the literal
    // open. A literal that is never closed runs to the end of the text.
    const std::pair<std::string, std::string> cases[] = {
        {"SELECT id FROM books WHERE id = ?", "SELECT id FROM books WHERE id = $1"},
        {"INSERT INTO t (a, b, c) VALUES (?, ?, ?)", "INSERT INTO t (a, b, c) VALUES ($1, $2, $3)"},
        {"SELECT 1 LIMIT ?2 OFFSET ?3 WHERE x = ?1", "SELECT 1 LIMIT $2 OFFSET $3 WHERE x = $1"},
        {"SELECT ?2, ?", "SELECT $2, $3"},  // a bare ? follows the highest number so far
        {R"(lower(name) LIKE ?1 ESCAPE '\')", R"(lower(name) LIKE $1 ESCAPE '\')"},
        {"SELECT 'a ? like ''b?''' FROM likes, liked", "SELECT 'a ? like ''b?''' FROM likes, liked"},
        {R"(SELECT "LIKE?" FROM t WHERE unlike = ?)", R"(SELECT "LIKE?" FROM t WHERE unlike = $1)"},
        {"SELECT 'unterminated ?", "SELECT 'unterminated ?"},
    };
    for (const auto& [sqlite, postgres] : cases) {
        CAPTURE(sqlite);
        CHECK_EQ(sb::postgresText(sqlite), postgres);
    }
}

TEST_CASE("the_client_behind_trusted_proxies_is_the_right_most_address_not_trusted")
{
    const sb::TrustedProxies proxies({"127.0.0.1", "10.1.0.0/16", "fd00::/8"});
    struct Case {
        const char* peer;
        const char* forwardedFor;
        const char* client;
    };
    const Case cases[] = {
        {"127.0.0.1", "", "127.0.0.1"},  // no header: the proxy itself
        {"127.0.0.1", "203.0.113.7", "203.0.113.7"},
        {"127.0.0.1", " 198.51.100.1 ,203.0.113.7 ", "203.0.113.7"},  // what the client wrote is on the left
        {"127.0.0.1", "203.0.113.7, 10.1.4.4", "203.0.113.7"},  // through two proxies
        {"127.0.0.1", "203.0.113.7, 10.2.4.4", "10.2.4.4"},  // 10.2 is no proxy of ours
        {"127.0.0.1", "2001:db8::1, fd00::5", "2001:db8::1"},
        {"127.0.0.1", "2001:DB8:0:0::1", "2001:db8::1"},  // in its plain form
        {"::ffff:127.0.0.1", "::ffff:203.0.113.7", "203.0.113.7"},  // IPv4 on a dual-stack socket
        {"127.0.0.1", "203.0.113.7, not-an-address", "127.0.0.1"},  // a broken hop: the proxy that sent it
        {"127.0.0.1", "not-an-address, 203.0.113.7", "203.0.113.7"},
        {"127.0.0.1", "203.0.113.0/24", "127.0.0.1"},  // a range is no client
        {"127.0.0.1", "10.1.0.9, 127.0.0.1", "10.1.0.9"},  // every hop trusted: the first of them
        {"198.51.100.9", "203.0.113.7", "198.51.100.9"},  // not a proxy: the header is ignored
        {"127.0.0.2", "203.0.113.7", "127.0.0.2"},
    };
    for (const auto& c : cases) {
        INFO(c.peer << " with \"" << c.forwardedFor << "\"");
        CHECK_EQ(proxies.client(c.peer, c.forwardedFor), c.client);
    }
    // Without trusted proxies, nobody's header counts.
    CHECK_EQ(sb::TrustedProxies().client("127.0.0.1", "203.0.113.7"), "127.0.0.1");
    // The numbers sit just outside the range: an IPv4 prefix has at most 32 bits and an IPv6 one
    // at most 128. A missing, negative or partly numeric length must be refused too and not read
    // as some shorter prefix.
    for (const char* bad : {"", "10.0.0.0/", "10.0.0.0/33", "::/129", "10.0.0.0/-1", "host.example", "1.2.3.4/8x"})
        CHECK_MESSAGE(!sb::AddressRange::parse(bad), bad);
}

TEST_CASE("library_days_are_read_and_closed_days_skipped")
{
    // 12 March 2027 is a Friday. Weekdays count from Monday as 1 to Sunday as 7, so the check
    // below expects 5.
    const sb::DayNumber friday = sb::dayNumber(2027, 3, 12);
    CHECK_EQ(sb::weekday(friday), 5);
    CHECK_EQ(sb::dayText(friday), "2027-03-12");
    struct Case {
        const char* text;
        std::optional<sb::DayNumber> day;
    };
    // A time may follow the date, but other text may not, and month and day need two digits. The
    // row with +02:00 would change its day if it were converted to UTC from early morning; here
    // the written date is kept.
    const Case cases[] = {
        {"2027-03-12", friday},
        {"2027-03-12T00:00:00.000", friday},
        {"2027-03-12 23:59:59.999+02:00", friday},  // the date a person chose, whatever the zone
        {"2028-02-29", sb::dayNumber(2028, 2, 29)},
        {"2027-02-29", std::nullopt},
        {"2027-3-12", std::nullopt},
        {"2027-03-12X", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        CAPTURE(c.text);
        CHECK_EQ(sb::dayOf(c.text), c.day);
    }
    // Shut at weekends and on Monday the 15th: Friday stays, Saturday moves to Tuesday.
    const sb::ClosedDays closed{{6, 7}, {sb::dayNumber(2027, 3, 15)}};
    CHECK_EQ(closed.openFrom(friday), friday);
    // Saturday the 13th, Sunday the 14th and Monday the 15th are shut, so the search has to join
    // the weekday rule with the single date before it stops at the 16th, which is friday + 4.
    CHECK_EQ(closed.openFrom(friday + 1), friday + 4);
    // Every day shut for more than a year: the day itself rather than no answer.
    sb::ClosedDays always{{1, 2, 3, 4, 5, 6}, {}};
    // Sunday is left out of the weekday rule and shut through single dates instead, so both lists
    // are needed to close the 500 days. The search must give up at some point and not run on
    // without end.
    for (sb::DayNumber day = friday; day < friday + 500; ++day)
        if (sb::weekday(day) == 7)
            always.dates.push_back(day);
    CHECK_EQ(always.openFrom(friday), friday);
}

TEST_CASE("isbns_are_read_as_typed_and_kept_as_isbn13")
{
    // Converting drops the old check digit, puts 978 in front and works out a new one: 0-306-40615
    // becomes 978030640615, whose weighted sum is 93, so the last digit is 7 and no longer 2. X
    // stands for a check value of 10.
    const std::pair<const char*, const char*> good[] = {
        {"978-0-306-40615-7", "9780306406157"},
        {"0-306-40615-2", "9780306406157"},  // ISBN-10 converted
        {"0 8044 2957 X", "9780804429573"},  // X as the check digit
        {"080442957x", "9780804429573"},
        {"979-10-90636-07-1", "9791090636071"},
    };
    for (const auto& [typed, kept] : good) {
        INFO(typed);
        CHECK(sb::checkIsbn(typed).isbn13 == std::optional<std::string>(kept));
    }
    // The last number has a correct check digit, so its prefix alone is the reason for the
    // refusal. An X counts only in the last place of a ten-character number.
    const std::pair<const char*, const char*> bad[] = {
        {"978-0-306-40615-8", "check digit"},
        {"0-306-40615-3", "check digit"},
        {"12345", "10 or 13 digits"},
        {"97803064061X7", "10 or 13 digits"},
        {"X306406152", "nine digits"},
        {"1234567890128", "978 or 979"},
    };
    for (const auto& [typed, problem] : bad) {
        INFO(typed);
        const auto checked = sb::checkIsbn(typed);
        CHECK_FALSE(checked.isbn13);
        // Only a part of the message is compared, so its wording may change as long as it still
        // names the reason.
        CHECK(checked.problem.find(problem) != std::string::npos);
    }
}
