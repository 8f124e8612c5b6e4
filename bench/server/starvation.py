#!/usr/bin/env python3
"""Fresh-client latency while many peers hold connections open.

Usage: bench/server/starvation.py PORT [IDLE] [TRICKLING] [REQUESTS]

Opens IDLE kept-alive connections (each asks once, then stays silent) and
TRICKLING connections that send one header line a second, from many loopback
addresses, then times REQUESTS
fresh requests (a new connection each) for GET /api/books?page=1&limit=20 and
prints p50, p99 and the worst.
"""
import resource
import socket
import sys
import threading
import time

port = int(sys.argv[1])
idle = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
trickling = int(sys.argv[3]) if len(sys.argv) > 3 else 200
requests = int(sys.argv[4]) if len(sys.argv) > 4 else 200

soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))

# The peers come from many loopback addresses (the service caps the connections
# of one address), the fresh requests from 127.0.0.1.
def peer(i):
    return (f"127.0.{1 + i // 200}.{2 + i % 200}", 0)


held = []
for i in range(idle):
    s = socket.create_connection(("127.0.0.1", port), source_address=peer(i))
    s.sendall(b"GET /api/books?page=1&limit=1 HTTP/1.1\r\nHost: x\r\n\r\n")
    held.append(s)
tricklers = []
for i in range(trickling):
    s = socket.create_connection(("127.0.0.1", port), source_address=peer(idle + i))
    s.sendall(b"GET /api/books HTTP/1.1\r\nHost: x\r\n")
    tricklers.append(s)

done = False


def trickle():
    line = 0
    while not done:
        for s in tricklers:
            try:
                s.sendall(b"X-Line-%d: a\r\n" % line)
            except OSError:
                pass
        line += 1
        time.sleep(1)


threading.Thread(target=trickle, daemon=True).start()
# Let the idle peers' own first requests be answered before timing anyone else.
for s in held:
    s.settimeout(60)
    s.recv(65536)

times = []
request = b"GET /api/books?page=1&limit=20 HTTP/1.1\r\nHost: x\r\nAccept: application/json\r\nConnection: close\r\n\r\n"
for _ in range(requests):
    start = time.perf_counter()
    s = socket.create_connection(("127.0.0.1", port), timeout=30)
    s.sendall(request)
    while s.recv(65536):
        pass
    s.close()
    times.append((time.perf_counter() - start) * 1000)
done = True
times.sort()
print(f"{idle} idle, {trickling} trickling, {requests} fresh requests: "
      f"p50 {times[len(times) // 2]:.2f} ms, p99 {times[int(len(times) * 0.99) - 1]:.2f} ms, worst {times[-1]:.2f} ms")
