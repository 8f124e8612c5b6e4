// The record readers on any reply body: the body is refused with a DecodeError or
// a JSON error, or read into records that write out and read back equal. Nothing
// else may escape, and nothing may crash, however deep or odd the body is.
#include "core/service/reply_shapes.h"
#include "fuzz_check.h"
#include "models/json_text.h"

namespace {

// A record read from `json` is written and read again: the second reading must
// succeed and give the same record and hash.
template <class R> void readsBackEqual(const Json& json, const char* recordName)
{
    std::optional<R> first;
    try {
        first = R::fromJson(json);
    } catch (const DecodeError&) {
        return;
    }
    const Json written = first->toJson();
    std::optional<R> second;
    try {
        second = R::fromJson(written);
    } catch (const DecodeError& e) {
        fuzzCheck(
            false, "a written record can be read", QString::fromLatin1(recordName) + QLatin1Char(' ') + messageOf(e));
    }
    fuzzCheck(*second == *first, "a written record reads back equal", QString::fromLatin1(recordName));
    fuzzCheck(second->hash() == first->hash(), "equal records hash alike", QString::fromLatin1(recordName));
}

void everyRecordReadsBackEqual(const Json& json)
{
    readsBackEqual<Book>(json, "book");
    readsBackEqual<Author>(json, "author");
    readsBackEqual<CategoryModel>(json, "category");
    readsBackEqual<Publisher>(json, "publisher");
    readsBackEqual<Lend>(json, "lend");
    readsBackEqual<User>(json, "user");
    readsBackEqual<Role>(json, "role");
}

// A reply shape either gives its records or a DecodeError with a text to show.
template <class F> void shapeReadsOrRefuses(F read)
{
    try {
        read();
    } catch (const DecodeError& e) {
        fuzzCheck(!QString::fromUtf8(e.what()).trimmed().isEmpty(), "a decode failure has a text");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    Reply reply;
    reply.status = 200;
    try {
        reply.body = parseJsonText(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const Json::exception&) {
        return 0;
    } catch (const DecodeError&) {
        return 0;
    }

    shapeReadsOrRefuses([&] { pageReply<Book>(reply); });
    shapeReadsOrRefuses([&] { pageReply<CategoryModel>(reply); });
    shapeReadsOrRefuses([&] { pageReply<Lend>(reply); });
    shapeReadsOrRefuses([&] { pageReply<User>(reply); });
    shapeReadsOrRefuses([&] { recordReply<Book>(reply); });
    shapeReadsOrRefuses([&] { recordReply<User>(reply); });
    shapeReadsOrRefuses([&] { recordWithBooksReply<CategoryModel>(reply); });
    shapeReadsOrRefuses([&] { recordWithBooksReply<Author>(reply); });

    everyRecordReadsBackEqual(reply.body);
    if (reply.body.is_object()) {
        auto inner = reply.body.find("data");
        if (inner != reply.body.end())
            everyRecordReadsBackEqual(*inner);
    }
    return 0;
}
