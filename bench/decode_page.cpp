// Decoding a 1000-book page reply into Pagination<Book> as the program does (parse
// with the nesting bound, then unpack), against a bare ordered_json::parse of the
// same bytes.
#include "core/service/reply_shapes.h"
#include "models/json_text.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>

namespace {

// Ids repeat by modulus, so books share authors, categories and publishers: book 57 gets author 7,
// category 1 and publisher 17.
QByteArray thousandBookPage()
{
    Json books = Json::array();
    for (int i = 1; i <= 1000; ++i) {
        Json b = Json::object();
        b["id"] = i;
        b["title"] = "The Book Number " + std::to_string(i);
        b["slug"] = "the-book-number-" + std::to_string(i);
        b["description"] = std::string(300, 'd');
        b["thumbnail"] = "http://127.0.0.1:8000/storage/covers/" + std::to_string(i) + ".png";
        b["published_at"] = "2023-05-17T00:00:00.000000Z";
        b["quantity"] = i % 7;
        // The outer braces make a one-element array; the inner list of key and value pairs becomes
        // the object in it.
        b["authors"] = Json::array({{{"id", i % 50}, {"name", "Author " + std::to_string(i % 50)},
            {"slug", "author-" + std::to_string(i % 50)}}});
        b["categories"] = Json::array({{{"id", i % 8}, {"name", "Category"}, {"slug", "category"},
            {"created_at", "2023-01-01T00:00:00.000000Z"}, {"updated_at", nullptr}}});
        b["publisher"] = {{"id", i % 20}, {"name", "Publisher"}, {"slug", "publisher"},
            {"created_at", "2023-01-01T00:00:00.000000Z"}, {"updated_at", nullptr}};
        books.push_back(b);
    }
    Json envelope = {{"current_page", 1}, {"total_page", 1}, {"total_records", 1000}, {"data", books}};
    return QByteArray::fromStdString(Json{{"data", envelope}}.dump());
}

// Keeps the fastest round, since interruptions by other work can only lengthen one. With `rounds`
// at 0 it would return the 1e300 start value.
template <class F> double bestMilliseconds(int rounds, F f)
{
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // Whatever `f` builds is also destroyed before the clock is read again, so freeing the
        // parsed tree counts towards both figures.
        f();
        best = std::min(
            best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray bytes = thousandBookPage();
    // Both lambdas add to this, so the compiler can't drop the timed work as unused.
    std::size_t sink = 0;

    const double parseMs
        = bestMilliseconds(30, [&] { sink += Json::parse(bytes.constBegin(), bytes.constEnd()).size(); });
    const double decodeMs = bestMilliseconds(30, [&] {
        Reply reply;
        // The reply is filled in by hand, so no network time is counted.
        reply.status = 200;
        // The view borrows `bytes` without copying; `bytes` outlives every round.
        reply.body = parseJsonText(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        sink += pageReply<Book>(reply).records.size();
    });

    std::printf("reply size            %lld bytes\n", static_cast<long long>(bytes.size()));
    std::printf("ordered_json::parse   %.2f ms (best of 30)\n", parseMs);
    std::printf("parse + Pagination<Book> %.2f ms (best of 30)\n", decodeMs);
    // Decoding includes a parse of its own: 12 ms against 5 ms prints 2.40x. The budget is only
    // printed and doesn't affect the exit code.
    std::printf("ratio                 %.2fx (budget 3x)\n", decodeMs / parseMs);
    return sink == 0;
}
