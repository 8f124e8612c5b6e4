/*
 * Fills a library that holds neither users nor books with two accounts and 64 made-up books. The
 * passwords are settled and hashed first; one write transaction then takes the accounts, the named
 * lists, the books with their links, and the copies. The lists go in before the books because the
 * books refer to their ids. Titles, dates and links follow from a book's number by remainders, not
 * by chance. A failure passes through one handler, which removes the covers a rollback would not
 * undo.
 */
#include "seed.h"

#include <cstdlib>
#include <ostream>
#include <string_view>
#include <vector>

#include "book_store.h"
#include "copy_store.h"
#include "cover_art.h"
#include "crypto.h"
#include "date_text.h"
#include "images.h"
#include "schema.h"
#include "slug.h"

namespace sb {

namespace {

// "Atlas" → "Atlases", "Library" → "Libraries", "River" → "Rivers".
std::string plural(const std::string& noun)
{
    if (noun.ends_with('s'))
        return noun + "es";
    // The size test keeps noun.size() - 2 from wrapping round for a lone "y". A vowel before the
    // "y" leads to the plain "s" below.
    if (noun.ends_with('y') && noun.size() > 1
        && std::string_view("aeiou").find(noun[noun.size() - 2]) == std::string_view::npos)
        return noun.substr(0, noun.size() - 1) + "ies";
    return noun + "s";
}

// Returns the new row's id, which RETURNING hands back. The table name is joined into the SQL
// text, so it must be a fixed name and never input; the values are bound.
std::int64_t insertNamed(Connection& db, const std::string& table, const std::string& name, const std::string& now)
{
    return db.prepare("INSERT INTO " + table + " (name, slug, created_at, updated_at) VALUES (?, ?, ?, ?) RETURNING id")
        .bindAll(name, uniqueSlug(db, table, slugify(name, "item"), 0), now, now)
        .insertedId();
}

// The password from the environment, or a generated one that is shown once.
std::string demoPassword(const char* variable, const std::string& email, std::ostream& out)
{
    // A variable that is set but empty counts as not set, so no account gets an empty password
    // this way.
    if (const char* given = std::getenv(variable); given && *given)
        return given;
    const std::string generated = randomToken().substr(0, 16);
    out << "Demo account " << email << " password: " << generated << "  (set " << variable
        << " to choose it; shown only now)\n";
    return generated;
}

}  // namespace

bool seedDemo(ServerState& state, std::ostream& out)
{
    auto db = state.database.connect();
    {
        // The sum is zero only when both tables are empty: a single user or book stops the
        // seeding. The block ends the statement's life before the write transaction opens on the
        // same connection.
        auto st = db->prepare("SELECT (SELECT COUNT(*) FROM users) + (SELECT COUNT(*) FROM books)");
        st.step();
        if (st.integer(0) > 0)
            return false;
    }
    const std::string adminPassword = demoPassword("SILVERBROOK_ADMIN_PASSWORD", "admin@silverbrook.test", out);
    const std::string readerPassword = demoPassword("SILVERBROOK_READER_PASSWORD", "reader@silverbrook.test", out);
    // Hashing happens before the transaction begins, so the write transaction is not held open for
    // it.
    const std::string adminHash = hashSecret(adminPassword);
    const std::string readerHash = hashSecret(readerPassword);

    static const char* const categoryNames[]
        = {"Fiction", "Science", "History", "Technology", "Children", "Art and Design", "Biography", "Philosophy"};
    static const char* const authorNames[]
        = {"Amelia Hart", "Jonas Whitfield", "Priya Raman", "Tomas Okafor", "Lena Varga", "Samuel Ashby",
            "Mei Lin Chow", "Oskar Lind", "Clara Duarte", "Hugo Brennan", "Nadia Petrova", "Felix Moreau"};
    static const char* const publisherNames[] = {"Silverbrook Press", "Northwind Books", "Harbour Lane",
        "Juniper House", "Red Kite Publishing", "Meridian & Co"};
    static const char* const adjectives[] = {"Silent", "Hidden", "Golden", "Last", "Distant", "Forgotten", "Bright",
        "Winter", "Secret", "Broken", "Quiet", "Endless"};
    static const char* const nouns[] = {"River", "Garden", "Library", "Machine", "Harbour", "Atlas", "Orchard",
        "Lantern", "Voyage", "Kingdom", "Archive", "Compass"};

    // Declared outside the try block so that the handler can still see which covers were stored.
    std::vector<std::string> coverNames;
    WriteTransaction tx(*db);
    try {
        const std::string now = nowText();
        for (auto [email, name, role, hash] :
            {std::tuple{"admin@silverbrook.test", "Silverbrook Admin", adminRoleId, adminHash},
                std::tuple{"reader@silverbrook.test", "Silverbrook Reader", readerRoleId, readerHash}}) {
            db->prepare("INSERT INTO users (name, email, address, password_hash, role_id, created_at, updated_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?)")
                .bindAll(name, email, "1 Library Lane, Silverbrook", hash, role, now, now)
                .run();
        }
        // Ids are kept in the order of the name arrays; the book loop picks from them by position.
        std::vector<std::int64_t> categoryIds, authorIds, publisherIds;
        for (auto name : categoryNames)
            categoryIds.push_back(insertNamed(*db, "categories", name, now));
        for (auto name : authorNames)
            authorIds.push_back(insertNamed(*db, "authors", name, now));
        for (auto name : publisherNames)
            publisherIds.push_back(insertNamed(*db, "publishers", name, now));

        constexpr unsigned books = 64;
        for (unsigned i = 0; i < books; ++i) {
            // For one adjective i / 12 moves the noun on by one each round, so titles stay
            // distinct up to 144 books: 0 gives "The Silent River", 12 gives "The Silent Garden".
            // The literal 12 must match the length of both arrays.
            const std::string title = std::string("The ") + adjectives[i % 12] + " " + nouns[(i * 5 + i / 12) % 12];
            coverNames.push_back(state.covers.put(*db, drawCover(i), "png"));
            char published[16];
            // Days stop at 28, so the date exists in every month and the parsed result can be used
            // without a test. Book 11 gives 1953-12-06.
            std::snprintf(
                published, sizeof published, "%04u-%02u-%02u", 1950 + (i * 7) % 74, 1 + i % 12, 1 + (i * 3) % 28);
            const auto bookId
                = db->prepare("INSERT INTO books (title, slug, description, cover_file, published_at, quantity, "
                              "publisher_id, "
                              "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id")
                      .bindAll(title, uniqueSlug(*db, "books", slugify(title, "book"), 0),
                          "A demo book of the Silverbrook Library: " + title + ", a story of "
                              + plural(nouns[(i + 3) % 12]) + " and " + adjectives[(i + 5) % 12] + " days.",
                          coverNames.back(), parseDateTime(published)->text(), static_cast<std::int64_t>(1 + i % 5),
                          publisherIds[i % publisherIds.size()], now, now)
                      .insertedId();
            // Every category gets books: the i-th book goes to category i mod 8, every third also to the next one.
            std::vector<std::int64_t> cats{categoryIds[i % 8]};
            // The remainder wraps the last category to the first: book 15 goes to categories 7 and
            // 0. The literal 8 must match the number of category names.
            if (i % 3 == 0)
                cats.push_back(categoryIds[(i + 1) % 8]);
            std::vector<std::int64_t> writers{authorIds[i % authorIds.size()]};
            // Every fourth book has a second author five places on, which is never the first one
            // again: book 12 gets authors 0 and 5.
            if (i % 4 == 0)
                writers.push_back(authorIds[(i + 5) % authorIds.size()]);
            insertBookLinks(*db, bookId, writers, cats);
        }
        // Runs once all books are in and before the commit, on the same connection.
        giveOldLibraryItsCopies(*db);
        tx.commit();
    } catch (...) {
        // Covers kept outside the transaction would outlive the rows that name them, so they are
        // removed one by one.
        if (!state.covers.transactional())
            for (const auto& name : coverNames)
                state.covers.remove(*db, name);
        throw;
    }
    return true;
}

}  // namespace sb
