#!/bin/sh
# 10 000 books imported through POST /api/admin/import/books in batches of 500 (each
# row with an ISBN, two authors, a publisher, a category and two barcodes), into a
# demo library in a throw-away data folder. Prints the wall time of all batches.
#
# Usage: bench/server/import_books.sh [SERVER_BINARY] [BOOKS] [EXTRA SERVER ARGS...]
set -eu

. "$(dirname "$0")/find_server.sh"
books=${2:-10000}
[ $# -gt 2 ] && shift 2 || set --

. "$(dirname "$0")/demo_service.sh"
start_demo_service "$@"

python3 - "$port" "$books" <<'PY'
import json, sys, time, urllib.request

port, books = int(sys.argv[1]), int(sys.argv[2])
base = "http://127.0.0.1:%d/api" % port

def post(path, body, token=None):
    request = urllib.request.Request(base + path, json.dumps(body).encode(), method="POST")
    request.add_header("Content-Type", "application/json")
    request.add_header("Accept", "application/json")
    if token:
        request.add_header("Authorization", "Bearer " + token)
    with urllib.request.urlopen(request, timeout=120) as reply:
        return json.load(reply)

def isbn13(n):
    digits = "978%09d" % n
    check = (10 - sum(int(d) * (1 if i % 2 == 0 else 3) for i, d in enumerate(digits)) % 10) % 10
    return digits + str(check)

token = post("/auth/login", {"email": "admin@silverbrook.test", "password": "bench-admin-pass"})["data"]["token"]
rows = [{"row": n + 2, "title": "Imported Book %d" % n, "isbn": isbn13(n), "authors": "Author %d; Author %d" % (n % 700, n % 311),
         "publisher": "Publisher %d" % (n % 50), "categories": "Category %d" % (n % 20), "year": str(1950 + n % 70),
         "description": "A book brought in by the import bench.", "barcodes": "IB%06dA;IB%06dB" % (n, n), "shelf": "S%d" % (n % 40)}
        for n in range(books)]
start = time.monotonic()
created = 0
for at in range(0, books, 500):
    reply = post("/admin/import/books", {"dry_run": False, "rows": rows[at:at + 500]}, token)["data"]
    created += reply["created"]
    if reply["refused"]:
        sys.exit("refused: %s" % [r for r in reply["rows"] if r["outcome"] == "refused"][:3])
elapsed = time.monotonic() - start
print("imported %d books (%d created) in %.1f s, %.0f books/s" % (books, created, elapsed, books / elapsed))
PY
