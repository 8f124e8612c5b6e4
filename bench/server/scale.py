#!/usr/bin/env python3
"""Response times of the library service with a large library.

Usage: bench/server/scale.py SERVER_BINARY [BOOKS] [ROUNDS]

Lets the server make an empty database in a throw-away folder, fills it with
BOOKS generated books (default 100 000; authors, categories and publishers in
proportion) through the server's own tables and triggers, restarts the server
on it and times ROUNDS requests (default 50) of each kind over one kept-alive
connection: the first and the last page of 20, title and author searches, and
the administration search of 1000 per page. Prints p50 and p90 per kind, and
how long the server took to build the search index for a database that had
none (a database made before the index existed). SCALE_DATA=FOLDER keeps the
filled library in FOLDER and reuses it on later runs.

SCALE_ENGINE=postgres runs the same on PostgreSQL instead: a throw-away cluster
(scripts/scratch-postgres) filled with the same books through COPY.
SCALE_DATABASE=ADDRESS (libpq's) uses that PostgreSQL database instead, and fills
it only when it holds no books.
"""
import http.client
import os
import random
import re
import shutil
import signal
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

binary = os.path.abspath(sys.argv[1])
repo = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
given = os.environ.get("SCALE_DATABASE")
engine = "postgres" if given else os.environ.get("SCALE_ENGINE", "sqlite")
if engine not in ("sqlite", "postgres"):
    sys.exit("SCALE_ENGINE is sqlite or postgres")
address = given  # the PostgreSQL database, when the engine is PostgreSQL
books = int(sys.argv[2]) if len(sys.argv) > 2 else 100_000
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 50

ADJECTIVES = """silent hidden golden broken distant crimson quiet forgotten endless
northern wandering hollow bright ancient lonely frozen secret burning gentle wild
last little painted restless shining velvet bitter salt midnight paper""".split()
NOUNS = """river garden empire letter harbour forest mirror winter kingdom voyage
orchard lantern island shadow archive meadow tower ocean library compass
machine daughter prophet engine summer signal cathedral bridge atlas storm""".split()
PLACES = """Avalon Brighton Cairo Dublin Lisbon Kyoto Oslo Prague Québec Zürich
Marrakesh Reykjavík Sevilla Tromsø Valparaíso Kraków Gdańsk Malmö""".split()
GIVEN = """Amelia Jonas Maren Tomás Ingrid Rafael Noor Elif Kenji Sofia Mateo Ada
Hugo Leila Otto Yara Björn Chloé Dmitri Zoë""".split()
FAMILY = """Hart Lindqvist Okafor Moreau Castillo Novak Brandt Haddad Sato Ferreira
Kowalski Ng Dubois Andersen Rossi Müller Ó'Brien Nakamura Silva Weiss""".split()


def start(data):
    out = open(os.path.join(work, "server.log"), "w+")
    started = time.monotonic()
    database = ["--database", address] if address else []
    proc = subprocess.Popen([binary, "--listen", "127.0.0.1:0", "--data", data] + database, stdout=out,
                            stderr=subprocess.STDOUT)
    while True:
        out.seek(0)
        match = re.search(r"listening on http://127\.0\.0\.1:(\d+)", out.read())
        if match:
            return proc, int(match.group(1)), time.monotonic() - started
        if proc.poll() is not None:
            out.seek(0)
            sys.exit("server stopped:\n" + out.read())
        time.sleep(0.01)


def stop(proc):
    proc.send_signal(signal.SIGTERM)
    proc.wait(timeout=30)


def generated():
    """The library's rows, the same on every engine: (table, columns, rows) in order."""
    rng = random.Random(7)
    now = "2024-01-01T00:00:00.000Z"
    named = ("name", "slug", "created_at", "updated_at")
    yield "categories", named, [(f"Category {i}", f"category-{i}", now, now) for i in range(40)]
    yield "publishers", named, [(f"Publisher {i}", f"publisher-{i}", now, now) for i in range(200)]
    authors = max(books // 10, 1)
    yield "authors", named, [(f"{rng.choice(GIVEN)} {rng.choice(FAMILY)} {i}", f"author-{i}", now, now)
                             for i in range(authors)]
    rows = []
    for i in range(books):
        title = (f"The {rng.choice(ADJECTIVES).title()} {rng.choice(NOUNS).title()} "
                 f"of {rng.choice(PLACES)} {i}")
        rows.append((title, f"book-{i}", "A generated book. " * 8, "2020-05-17T00:00:00.000",
                     rng.randint(1, 9), rng.randint(1, 200), now, now))
    yield "books", ("title", "slug", "description", "published_at", "quantity", "publisher_id", "created_at",
                    "updated_at"), rows
    links = []
    cats = []
    for book in range(1, books + 1):
        for position, author in enumerate(rng.sample(range(1, authors + 1), min(2, authors))):
            if position == 0 or rng.random() < 0.3:
                links.append((book, author, position))
        cats.append((book, rng.randint(1, 40), 0))
    yield "book_authors", ("book_id", "author_id", "position"), links
    yield "book_categories", ("book_id", "category_id", "position"), cats


def fill_sqlite(path):
    db = sqlite3.connect(path)
    with db:
        for table, columns, rows in generated():
            db.executemany(f"INSERT INTO {table} ({', '.join(columns)}) VALUES ({', '.join('?' * len(columns))})",
                           rows)
    db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    db.close()


def fill_postgres():
    script = []
    for table, columns, rows in generated():
        script.append(f"COPY {table} ({', '.join(columns)}) FROM STDIN;")
        script.extend("\t".join(str(value) for value in row) for row in rows)
        script.append("\\.")
    script.append("VACUUM ANALYZE;")  # as autovacuum would have by now
    subprocess.run(["psql", "-q", "-v", "ON_ERROR_STOP=1", address], input="\n".join(script) + "\n", text=True,
                   check=True)


def timed(port, pattern):
    """p50 and p90 of `pattern`: a path, or a function of the round (rounds + 1 first, down to 1)."""
    path_of = pattern if callable(pattern) else (lambda i: pattern)
    conn = http.client.HTTPConnection("127.0.0.1", port)
    headers = {"Accept": "application/json"}
    path = path_of(rounds + 1)
    conn.request("GET", path, headers=headers)
    reply = conn.getresponse()
    body = reply.read()
    if reply.status != 200:
        sys.exit(f"{path}: {reply.status} {body[:200]!r}")
    times = []
    for i in range(rounds):
        path = path_of(rounds - i)
        began = time.perf_counter()
        conn.request("GET", path, headers=headers)
        reply = conn.getresponse()
        reply.read()
        times.append((time.perf_counter() - began) * 1000)
    conn.close()
    times.sort()
    total = re.search(rb'"total_records":(\d+)', body)
    return statistics.median(times), times[int(len(times) * 0.9)], int(total.group(1)) if total else -1


work = tempfile.mkdtemp(prefix="sb-scale-")
cluster = os.path.join(work, "postgres")
try:
    if engine == "postgres" and not given:
        os.chmod(work, 0o711)  # the cluster's own user (nobody, when run as root) passes through
        address = subprocess.run([os.path.join(repo, "scripts", "scratch-postgres"), "start", cluster],
                                 capture_output=True, text=True, check=True).stdout.strip()
        subprocess.run(["psql", "-q", address + " dbname=postgres", "-c", "CREATE DATABASE library"], check=True)
        address += " dbname=library"
    # SCALE_DATA names a folder that keeps the filled SQLite library for later runs.
    data = os.environ.get("SCALE_DATA") if engine == "sqlite" else None
    data = data or os.path.join(work, "data")
    if address:
        held = subprocess.run(["psql", "-Atc", "SELECT to_regclass('books') IS NOT NULL AND EXISTS (SELECT 1 FROM books)",
                               address], capture_output=True, text=True).stdout.strip()
    if (address and held != "t") or (not address and not os.path.exists(os.path.join(data, "library.sqlite3"))):
        proc, _, _ = start(data)
        stop(proc)
        began = time.monotonic()
        fill_postgres() if address else fill_sqlite(os.path.join(data, "library.sqlite3"))
        print(f"filled {books} books ({engine}) in {time.monotonic() - began:.1f} s")

    proc, port, _ = start(data)
    last = (books + 19) // 20
    kinds = [
        ("page 1 of 20", "/api/books?page=1&limit=20"),
        (f"last page ({last}) of 20", f"/api/books?page={last}&limit=20"),
        ("pages near the last, each asked once", lambda i: f"/api/books?page={last - i}&limit=20"),
        ("pages near the middle, each asked once", lambda i: f"/api/books?page={last // 2 - i}&limit=20"),
        ("search 'zürich' (title, rare place)", "/api/books/search/z%C3%BCrich?page&limit"),
        ("search 'LANTERN' (title, upper case)", "/api/books/search/LANTERN?page&limit"),
        ("search 'silent river' (two words)", "/api/books/search/silent%20river?page&limit"),
        ("search 'the' (every title)", "/api/books/search/the?page&limit"),
        ("search 'okafor' (author name)", "/api/books/search/okafor?page&limit"),
        ("search '12345' (one book)", "/api/books/search/12345?page&limit"),
        ("search 'nothing-like-it' (no match)", "/api/books/search/nothing-like-it?page&limit"),
        ("admin search 'lantern', 1000 per page", "/api/books/search/lantern?page=1&limit=1000"),
        ("admin search 'the', 1000 per page", "/api/books/search/the?page=1&limit=1000"),
        ("search 'ab' (2 characters: plain scan)", "/api/books/search/ab?page&limit"),
    ]
    print(f"{'request':44} {'matches':>8} {'p50 ms':>8} {'p90 ms':>8}")
    for label, path in kinds:
        p50, p90, total = timed(port, path)
        print(f"{label:44} {total:>8} {p50:8.2f} {p90:8.2f}")
    stop(proc)
    if address:
        sys.exit(0)

    # A database made before the search index: the server builds it on open.
    db = sqlite3.connect(os.path.join(data, "library.sqlite3"))
    db.executescript("DROP TABLE books_title_search; DROP TABLE authors_name_search; "
                     + "".join(f"DROP TRIGGER {t}_{e}; " for t in ("books_title_search", "authors_name_search")
                               for e in ("insert", "update", "delete")))
    db.close()
    proc, _, opened = start(data)
    stop(proc)
    print(f"start with the index to build: {opened:.2f} s")
    proc, _, opened = start(data)
    stop(proc)
    print(f"start with the index in place: {opened:.2f} s")
finally:
    if address and not given:
        subprocess.run([os.path.join(repo, "scripts", "scratch-postgres"), "stop", cluster])
    shutil.rmtree(work, ignore_errors=True)
