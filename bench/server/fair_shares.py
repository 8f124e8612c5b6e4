#!/usr/bin/env python3
"""Fair shares under floods, against a running silverbrook-server.

Usage:
  bench/server/fair_shares.py handshakes PORT CA_FILE [COUNT]
      Opens COUNT (default 10050) TLS connections from 127.0.0.2 that send the
      first bytes of a handshake and nothing more, then times a request from
      127.0.0.3 (HTTPS, trusting CA_FILE) and prints how long it took.
  bench/server/fair_shares.py saves PORT ADMIN_PASSWORD [SIGNINS] [SAVES]
      Sends SIGNINS (default 150) parallel sign-ins from as many loopback
      addresses while the administrator saves SAVES (default 30) books at once
      (plain HTTP); prints the statuses of the saves and of the sign-ins.
"""
import collections
import http.client
import json
import resource
import socket
import ssl
import sys
import threading
import time


def handshakes(port, ca_file, count):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    held, refused = [], 0
    for _ in range(count):
        try:
            s = socket.create_connection(("127.0.0.1", port), source_address=("127.0.0.2", 0))
            s.sendall(b"\x16\x03\x01\x02\x00")
            held.append(s)
        except OSError:
            refused += 1
    context = ssl.create_default_context(cafile=ca_file)
    started = time.monotonic()
    connection = http.client.HTTPSConnection("localhost", port, timeout=60, context=context,
                                             source_address=("127.0.0.3", 0))
    try:
        connection.request("GET", "/api/books?page=1&limit=1")
        status = connection.getresponse().status
    except OSError as error:
        status = f"no answer ({error})"
    print(f"{len(held)} half-open handshakes from one address ({refused} refused at connect); "
          f"another address answered {status} in {time.monotonic() - started:.3f} s")


def form(fields):
    boundary = "fairshares7MA4YWxkTrZu0gW"
    body = b""
    for name, value in fields:
        body += (f"--{boundary}\r\nContent-Disposition: form-data; name=\"{name}\"\r\n\r\n{value}\r\n").encode()
    return body + f"--{boundary}--\r\n".encode(), f"multipart/form-data; boundary={boundary}"


def call(port, method, path, body=None, headers=None, source="127.0.0.1"):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=120, source_address=(source, 0))
    connection.request(method, path, body=body, headers=headers or {})
    reply = connection.getresponse()
    return reply.status, reply.read()


def saves(port, password, signins, count):
    status, body = call(port, "POST", "/api/auth/login",
                        json.dumps({"email": "admin@silverbrook.test", "password": password}),
                        {"Content-Type": "application/json", "Accept": "application/json"})
    token = json.loads(body)["data"]["token"]
    auth = {"Authorization": "Bearer " + token, "Accept": "application/json"}
    status, body = call(port, "GET", f"/api/admin/books?page=1&limit={count}", headers=auth)
    books = json.loads(body)["data"]["data"]
    results = collections.Counter()
    saved = collections.Counter()
    start = threading.Barrier(signins + len(books))

    def sign_in(i):
        start.wait()
        status, _ = call(port, "POST", "/api/auth/login",
                         json.dumps({"email": f"guest{i}@example.test", "password": "not-the-password"}),
                         {"Content-Type": "application/json", "Accept": "application/json"},
                         source=f"127.0.{1 + i // 250}.{1 + i % 250}")
        results[status] += 1

    def save(book):
        fields = [("_method", "PUT"), ("title", book["title"]), ("description", "Saved during a flood."),
                  ("published_at", "2023-05-17 00:00:00.000"), ("quantity", str(book["quantity"])),
                  ("publisher_id", str(book["publisher"]["id"]))]
        fields += [("authors_id[]", str(a["id"])) for a in book["authors"]]
        body, kind = form(fields)
        start.wait()
        status, _ = call(port, "POST", "/api/admin/books/" + book["slug"], body, dict(auth, **{"Content-Type": kind}))
        saved[status] += 1

    threads = [threading.Thread(target=sign_in, args=(i,)) for i in range(signins)]
    threads += [threading.Thread(target=save, args=(book,)) for book in books]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    print(f"{len(books)} book saves: {dict(saved)}; {signins} sign-ins: {dict(results)}")


if __name__ == "__main__":
    if len(sys.argv) >= 4 and sys.argv[1] == "handshakes":
        handshakes(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]) if len(sys.argv) > 4 else 10050)
    elif len(sys.argv) >= 4 and sys.argv[1] == "saves":
        saves(int(sys.argv[2]), sys.argv[3], int(sys.argv[4]) if len(sys.argv) > 4 else 150,
              int(sys.argv[5]) if len(sys.argv) > 5 else 30)
    else:
        sys.exit(__doc__)
