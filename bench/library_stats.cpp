// The dashboard's query on a large library: 100 000 books, 1 000 000 lends over
// three years (a few thousand open, some late), SQLite in a temporary folder.
// Prints the time of GET /admin/stats's work (median of 7 runs, after one warm-up).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "date_text.h"
#include "library_calendar.h"
#include "library_stats.h"
#include "schema.h"
#include "sqlite_engine.h"

// Fills a fresh SQLite database with readers, books, one copy per book and lends, then times how
// long the dashboard figures take to compute from it. The fill runs in its own scope, so its
// connection is closed before a second one opens the same file for the timed reads. Book and lend
// counts come from the two optional arguments. The folder carries the process id, which keeps
// simultaneous runs apart, and is deleted at the end.
int main(int argc, char** argv)
{
    const int books = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int lends = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const auto folder = std::filesystem::temp_directory_path() / ("sb-bench-stats-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    {
        sb::SqliteConnection db(folder / "library.sqlite3");
        sb::createSchema(db);
        const auto fillStart = std::chrono::steady_clock::now();
        // One transaction spans the whole fill; otherwise SQLite would commit each insert
        // separately, which is far slower.
        sb::WriteTransaction tx(db);
        const std::string now = sb::nowText();
        for (int i = 1; i <= 2000; ++i)
            db.prepare("INSERT INTO users (name, email, password_hash, role_id, created_at, updated_at) "
                       "VALUES (?, ?, 'x', 2, ?, ?)")
                .bindAll("Reader " + std::to_string(i), "r" + std::to_string(i) + "@bench.test", now, now)
                .run();
        for (int i = 1; i <= books; ++i) {
            db.prepare("INSERT INTO books (title, slug, quantity, created_at, updated_at) VALUES (?, ?, 1, ?, ?)")
                .bindAll("Book " + std::to_string(i), "book-" + std::to_string(i), now, now)
                .run();
            // Names the book by the loop counter, so it relies on the empty table handing out ids
            // 1, 2, 3 … in order.
            db.prepare("INSERT INTO copies (book_id, barcode, status, created_at, updated_at) VALUES (?, ?, "
                       "'available', ?, ?)")
                .bindAll(i, "C" + std::to_string(i), now, now)
                .run();
        }
        // The fixed seed repeats the same draws from run to run, so timings stay comparable.
        std::mt19937 random(7);
        const sb::DayNumber today = sb::today();
        // Most lends go to a tenth of the books, as in a real library.
        std::uniform_int_distribution<int> popular(1, books / 10), any(1, books), reader(1, 2000), age(0, 3 * 365);
        for (int i = 0; i < lends; ++i) {
            const int daysAgo = age(random);
            // Loans last 14 days, so an open lend begun 15 to 19 days ago is late; one begun 5
            // days ago is not.
            const bool open = daysAgo < 20 && i % 3 == 0;
            db.prepare(
                  "INSERT INTO lends (user_id, book_id, start_date, finish_date, returned, created_at, updated_at) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?)")
                .bindAll(reader(random), i % 4 ? popular(random) : any(random),
                    sb::dayText(today - daysAgo) + "T10:00:00.000", sb::dayText(today - daysAgo + 14) + "T10:00:00.000",
                    open ? 0 : 1, now, now)
                .run();
        }
        tx.commit();
        std::printf("filled %d books, %d lends in %.1f s\n", books, lends,
            std::chrono::duration<double>(std::chrono::steady_clock::now() - fillStart).count());
        // Gathers the statistics SQLite's query planner uses to choose indexes, once the rows are
        // committed.
        db.execute("ANALYZE");
    }
    sb::SqliteConnection db(folder / "library.sqlite3");
    std::vector<double> times;
    std::size_t bytes = 0;
    for (int run = 0; run < 8; ++run) {
        const auto start = std::chrono::steady_clock::now();
        db.beginRead();
        // Turning the result into JSON text counts towards the measured time.
        bytes = sb::libraryStats(db, sb::today()).dump().size();
        db.commit();
        // Run 0 only warms the caches; the other seven are kept, so the median is the sorted
        // element 3.
        if (run > 0)
            times.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    std::printf(
        "stats: median %.1f ms, slowest %.1f ms (%zu bytes of JSON)\n", times[times.size() / 2], times.back(), bytes);
    std::filesystem::remove_all(folder);
}
