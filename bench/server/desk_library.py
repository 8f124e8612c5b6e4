#!/usr/bin/env python3
"""Scan-to-result time at the circulation desk against a large library.

Usage: bench/server/desk_library.py SERVER_BINARY BENCH_BINARY [BOOKS] [PATRONS]

Lets the server make its demo database in a throw-away folder, adds BOOKS generated
books (default 100 000) with two copies each (barcodes B0000001 …) and PATRONS
readers (default 5 000; their card numbers are made by the library), restarts the
server on it and runs BENCH_BINARY (bench_desk_scan) against it, which types the
scans into the desk screen as a scanner does and prints the times.
DESK_DATA=FOLDER keeps the filled library in FOLDER and reuses it on later runs.
"""
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

server = os.path.abspath(sys.argv[1])
bench = os.path.abspath(sys.argv[2])
books = int(sys.argv[3]) if len(sys.argv) > 3 else 100_000
patrons = int(sys.argv[4]) if len(sys.argv) > 4 else 5_000
admin_password = "desk-bench-admin-1"
env = dict(os.environ, SILVERBROOK_ADMIN_PASSWORD=admin_password, SILVERBROOK_READER_PASSWORD="desk-bench-reader-1")


def start(data):
    log = open(os.path.join(work, "server.log"), "w+")
    proc = subprocess.Popen([server, "--demo", "--listen", "127.0.0.1:0", "--data", data], stdout=log,
                            stderr=subprocess.STDOUT, env=env)
    while True:
        log.seek(0)
        match = re.search(r"listening on (http://127\.0\.0\.1:\d+/api/)", log.read())
        if match:
            return proc, match.group(1)
        if proc.poll() is not None:
            log.seek(0)
            sys.exit("server stopped:\n" + log.read())
        time.sleep(0.01)


def stop(proc):
    proc.send_signal(signal.SIGTERM)
    proc.wait(timeout=60)


def fill(path):
    now = "2027-01-01T00:00:00.000Z"
    db = sqlite3.connect(path)
    with db:
        first = db.execute("SELECT COALESCE(MAX(id), 0) FROM books").fetchone()[0] + 1
        db.executemany("INSERT INTO books (id, title, slug, description, published_at, quantity, created_at, updated_at)"
                       " VALUES (?, ?, ?, ?, ?, 2, ?, ?)",
                       ((first + i, f"Desk Bench Book {i}", f"desk-bench-{i}", "A generated book.",
                         "2020-05-17T00:00:00.000", now, now) for i in range(books)))
        db.executemany("INSERT INTO copies (book_id, barcode, status, created_at, updated_at)"
                       " VALUES (?, ?, 'available', ?, ?)",
                       ((first + i // 2, f"B{i + 1:07d}", now, now) for i in range(2 * books)))
        hash_, role = db.execute("SELECT password_hash, role_id FROM users WHERE role_id <> 1 LIMIT 1").fetchone()
        db.executemany("INSERT INTO users (name, email, address, password_hash, role_id, created_at, updated_at)"
                       " VALUES (?, ?, 'Desk Street 1', ?, ?, ?, ?)",
                       ((f"Bench Patron {i}", f"patron{i}@bench.test", hash_, role, now, now)
                        for i in range(patrons)))
    db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    db.close()


work = tempfile.mkdtemp(prefix="sb-desk-")
try:
    data = os.environ.get("DESK_DATA") or os.path.join(work, "data")
    database = os.path.join(data, "library.sqlite3")
    if not os.path.exists(database):
        proc, _ = start(data)
        stop(proc)
        began = time.monotonic()
        fill(database)
        print(f"filled {books} books, {2 * books} copies, {patrons} patrons in {time.monotonic() - began:.1f} s")
    db = sqlite3.connect(database)
    cards = [row[0] for row in db.execute(
        "SELECT card FROM users WHERE email LIKE 'patron%@bench.test' ORDER BY id LIMIT 20")]
    db.close()
    proc, api = start(data)
    try:
        result = subprocess.run([bench, api, "admin@silverbrook.test", admin_password] + cards,
                                env=dict(env, DESK_COPIES=str(2 * books)))
    finally:
        stop(proc)
    sys.exit(result.returncode)
finally:
    if not os.environ.get("DESK_DATA"):
        shutil.rmtree(work, ignore_errors=True)
