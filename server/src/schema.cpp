/*
 * Brings a database to the form the service expects, whether it is new or was made earlier. On
 * SQLite one write transaction covers the work: first the basic tables, then columns that CREATE
 * TABLE IF NOT EXISTS cannot add to a table already there, then circulation, the search indexes
 * and the two built-in roles. The order matters, since later steps alter or refer to tables made
 * by earlier ones. PostgreSQL takes a separate path.
 */
#include "schema.h"

#include <utility>

#include "copy_store.h"
#include "date_text.h"
#include "search_index.h"
#include "throttle.h"

namespace sb {

namespace {

// table_info gives one row per column, with the name in column 1; a table that does not exist
// gives no rows, hence false. The name is compared exactly, in the case it was declared.
bool hasColumn(Connection& db, const std::string& table, const std::string& column)
{
    for (auto st = db.prepare("PRAGMA table_info(" + table + ")"); st.step();)
        if (st.text(1) == column)
            return true;
    return false;
}

// Copies, holds, notices and the policy, and what lends and users gain with them.
void createCirculationTables(Connection& db)
{
    // Needs books, users and lends to exist already. Some rules live in the indexes:
    // holds_ready_copy allows a copy one ready hold at most, and the two notice indexes allow one
    // notice of a kind per lend or per hold, so a repeated insert conflicts instead of making a
    // second. policy can have one row, the one with id 1.
    db.execute(R"sql(
CREATE TABLE IF NOT EXISTS copies (
  id INTEGER PRIMARY KEY,
  book_id INTEGER NOT NULL REFERENCES books(id) ON DELETE CASCADE,
  barcode TEXT NOT NULL UNIQUE COLLATE NOCASE,
  -- available, lost, repair; on loan while an open lend names it, on the hold
  -- shelf while a ready hold does (so a hold that goes, however, frees it)
  status TEXT NOT NULL DEFAULT 'available',
  shelf TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS copies_book ON copies(book_id);
CREATE INDEX IF NOT EXISTS books_created ON books(created_at);
CREATE TABLE IF NOT EXISTS holds (
  id INTEGER PRIMARY KEY,
  book_id INTEGER NOT NULL REFERENCES books(id) ON DELETE CASCADE,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  status TEXT NOT NULL,  -- waiting, ready, fulfilled, cancelled, expired
  placed_at TEXT NOT NULL,
  pickup_until TEXT,
  copy_id INTEGER REFERENCES copies(id) ON DELETE SET NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS holds_book ON holds(book_id, status, id);
CREATE INDEX IF NOT EXISTS holds_user ON holds(user_id);
CREATE UNIQUE INDEX IF NOT EXISTS holds_ready_copy ON holds(copy_id) WHERE status = 'ready';
CREATE TABLE IF NOT EXISTS notices (
  id INTEGER PRIMARY KEY,
  kind TEXT NOT NULL,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  lend_id INTEGER REFERENCES lends(id) ON DELETE CASCADE,
  hold_id INTEGER REFERENCES holds(id) ON DELETE CASCADE,
  recipient TEXT NOT NULL,
  subject TEXT NOT NULL,
  body TEXT NOT NULL,
  status TEXT NOT NULL,  -- pending, sending, sent, failed, dropped
  via TEXT NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  error TEXT,
  created_at TEXT NOT NULL,
  sent_at TEXT,
  claimed_at INTEGER
);
CREATE UNIQUE INDEX IF NOT EXISTS notices_lend_kind ON notices(lend_id, kind) WHERE lend_id IS NOT NULL;
CREATE UNIQUE INDEX IF NOT EXISTS notices_hold_kind ON notices(hold_id, kind) WHERE hold_id IS NOT NULL;
CREATE TABLE IF NOT EXISTS policy (id INTEGER PRIMARY KEY CHECK (id = 1), body TEXT NOT NULL);
)sql");
    // A new database comes through here too, as the first CREATE of lends has neither column.
    // Testing copy_id alone is enough because both are added in the caller's one transaction.
    // renewals needs its default: SQLite refuses to add a NOT NULL column without one.
    if (!hasColumn(db, "lends", "copy_id")) {
        db.execute("ALTER TABLE lends ADD COLUMN copy_id INTEGER REFERENCES copies(id) ON DELETE SET NULL");
        db.execute("ALTER TABLE lends ADD COLUMN renewals INTEGER NOT NULL DEFAULT 0");
    }
    // Existing accounts get their numbers before the unique index users_card is made below; SQLite
    // cannot add a column that is UNIQUE from the start.
    if (!hasColumn(db, "users", "card")) {
        db.execute("ALTER TABLE users ADD COLUMN card TEXT COLLATE NOCASE");
        // Six digits are a minimum, not a limit: id 42 gives P000042 and id 1234567 gives
        // P1234567, so no two ids share a number.
        db.execute("UPDATE users SET card = printf('P%06d', id)");
    }
    // A copy is on one open lend at most, whoever writes.
    db.execute(R"sql(
CREATE UNIQUE INDEX IF NOT EXISTS lends_open_copy ON lends(copy_id) WHERE returned = 0 AND copy_id IS NOT NULL;
CREATE INDEX IF NOT EXISTS lends_open_due ON lends(returned, finish_date);
-- The dashboard's lends of each week read only the last year of this index.
CREATE INDEX IF NOT EXISTS lends_start ON lends(start_date);
CREATE UNIQUE INDEX IF NOT EXISTS users_card ON users(card);
-- Every account has a card, however it was made: P and the id, or, when a
-- person already gave that number to someone else, P and more digits.
CREATE TRIGGER IF NOT EXISTS users_made_card AFTER INSERT ON users WHEN NEW.card IS NULL
BEGIN
  UPDATE users SET card = CASE WHEN EXISTS (SELECT 1 FROM users WHERE card = printf('P%06d', NEW.id))
      THEN printf('P%06d%09d', NEW.id, abs(random() % 1000000000)) ELSE printf('P%06d', NEW.id) END
    WHERE id = NEW.id;
END;
)sql");
    // Comes last, once copies and lends.copy_id exist.
    giveOldLibraryItsCopies(db);
}

}  // namespace

void createSchema(Connection& db)
{
    if (db.engine() == Connection::Engine::Postgres) {
        createPostgresSchema(db);
        return;
    }
    WriteTransaction tx(db);
    // The tables in their basic form: isbn, card, copy_id and renewals are added further down, for
    // new and old databases alike. Where foreign keys are enforced, deleting a user takes the
    // tokens, reset code and lends along, deleting a publisher only empties publisher_id in its
    // books, and a role that a user still has cannot be deleted. With user_id as its key,
    // reset_codes holds one code per user at most.
    db.execute(R"sql(
CREATE TABLE IF NOT EXISTS roles (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  address TEXT,
  password_hash TEXT NOT NULL,
  role_id INTEGER NOT NULL REFERENCES roles(id),
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS access_tokens (
  token_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at TEXT NOT NULL,
  last_used_at INTEGER NOT NULL  -- Unix seconds
);
CREATE INDEX IF NOT EXISTS access_tokens_user ON access_tokens(user_id);
CREATE TABLE IF NOT EXISTS reset_codes (
  user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  code_hash TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  attempts_left INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS categories (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  slug TEXT NOT NULL UNIQUE,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS authors (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  slug TEXT NOT NULL UNIQUE,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS publishers (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  slug TEXT NOT NULL UNIQUE,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS books (
  id INTEGER PRIMARY KEY,
  title TEXT NOT NULL,
  slug TEXT NOT NULL UNIQUE,
  description TEXT,
  cover_file TEXT,
  published_at TEXT,
  quantity INTEGER NOT NULL CHECK (quantity >= 0),
  publisher_id INTEGER REFERENCES publishers(id) ON DELETE SET NULL,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS book_authors (
  book_id INTEGER NOT NULL REFERENCES books(id) ON DELETE CASCADE,
  author_id INTEGER NOT NULL REFERENCES authors(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  PRIMARY KEY (book_id, author_id)
);
-- With the book id in the index, the books of an author (the search by
-- author name) are read from the index alone.
DROP INDEX IF EXISTS book_authors_author;
CREATE INDEX IF NOT EXISTS book_authors_author_book ON book_authors(author_id, book_id);
CREATE TABLE IF NOT EXISTS book_categories (
  book_id INTEGER NOT NULL REFERENCES books(id) ON DELETE CASCADE,
  category_id INTEGER NOT NULL REFERENCES categories(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  PRIMARY KEY (book_id, category_id)
);
CREATE INDEX IF NOT EXISTS book_categories_category ON book_categories(category_id);
CREATE TABLE IF NOT EXISTS lends (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  book_id INTEGER NOT NULL REFERENCES books(id) ON DELETE CASCADE,
  start_date TEXT NOT NULL,
  finish_date TEXT NOT NULL,
  returned INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS lends_user ON lends(user_id);
CREATE INDEX IF NOT EXISTS lends_book ON lends(book_id);
)sql");
    // The number of books, kept by triggers, so a page of the whole catalogue
    // does not count 100 000 rows. Recounted on every open, which also fills it
    // for a database made before it existed.
    db.execute(R"sql(
CREATE TABLE IF NOT EXISTS row_counts (name TEXT PRIMARY KEY, rows INTEGER NOT NULL) WITHOUT ROWID;
CREATE TRIGGER IF NOT EXISTS books_count_insert AFTER INSERT ON books
  BEGIN UPDATE row_counts SET rows = rows + 1 WHERE name = 'books'; END;
CREATE TRIGGER IF NOT EXISTS books_count_delete AFTER DELETE ON books
  BEGIN UPDATE row_counts SET rows = rows - 1 WHERE name = 'books'; END;
INSERT OR REPLACE INTO row_counts (name, rows) SELECT 'books', COUNT(*) FROM books;
)sql");
    // Tokens of a database made before sessions ended count as used now.
    bool hasLastUse = false;
    for (auto st = db.prepare("PRAGMA table_info(access_tokens)"); st.step();)
        hasLastUse = hasLastUse || st.text(1) == "last_used_at";
    if (!hasLastUse) {
        db.execute("ALTER TABLE access_tokens ADD COLUMN last_used_at INTEGER NOT NULL DEFAULT 0");
        // The default 0 would read as a last use in 1970. strftime gives text, so the cast makes
        // it the integer of Unix seconds that the column holds.
        db.execute("UPDATE access_tokens SET last_used_at = CAST(strftime('%s', 'now') AS INTEGER)");
    }
    db.execute(throttleSchema);
    // Books gained an optional ISBN (ISBN-13), one book per number.
    if (!hasColumn(db, "books", "isbn"))
        db.execute("ALTER TABLE books ADD COLUMN isbn TEXT");
    // Outside the condition above, so it runs on every open, and after it, since the index names
    // the column. Books without an ISBN are left out of the index, so there can be many of them.
    db.execute("CREATE UNIQUE INDEX IF NOT EXISTS books_isbn ON books(isbn) WHERE isbn IS NOT NULL");
    createCirculationTables(db);
    ensureSearchIndex(db, bookTitleIndex);
    ensureSearchIndex(db, authorNameIndex);
    const std::string now = nowText();
    // The ids are the program's own constants, not numbers the database picks. OR IGNORE leaves a
    // role already there as it is, so its time stamps are not renewed on later runs.
    for (const auto& [id, name] : {std::pair{adminRoleId, "admin"}, std::pair{readerRoleId, "user"}})
        db.prepare("INSERT OR IGNORE INTO roles (id, name, created_at, updated_at) VALUES (?, ?, ?, ?)")
            .bindAll(id, name, now, now)
            .run();
    // Until here other connections see none of the changes, and an exception above leaves without
    // committing.
    tx.commit();
}

}  // namespace sb
