#!/usr/bin/env python3
"""Two velmaris-web servers side by side in one run: a keyed command's round
trip, a 50 MB download of an opened file, and 500 connections at once asking
for the page.

    bench/web_server_bench.py --old OLD/velmaris-web --new NEW/velmaris-web
                              [--calls 2000] [--downloads 10] [--size-mb 50]
                              [--connections 500] [--rounds 5]

Starts each binary with a fresh HOME on a free port (`--port 0`), reads its
printed line `http://127.0.0.1:PORT/#key=KEY`, and measures, alternating the
two servers round by round so that a change in the machine's load falls on
both alike:

- round trip: CALLS keyed `POST /ipc/get_app_info` one after the other on a
  kept-alive connection (the page's way; a new one when the server ends it,
  its opening counted in that call), each timed from the first byte sent to
  the last byte of the answer read; median and 99th percentile;
- download: opens a file of SIZE_MB MB as the page does (`plugin:shell|open`
  with its file:// path, then `GET /file-address?path=…` for its
  `/file/TOKEN` address) and reads it whole DOWNLOADS times, each on a new
  connection; median time and MB/s;
- the page under load: ROUNDS times, CONNECTIONS connections opened at once,
  each sending `GET /` (`Accept-Encoding: br`, as Chromium does) and reading
  the whole answer; the time until all are answered, and each request's
  99th percentile and maximum, each the median over the rounds.

Every request goes to 127.0.0.1 only, and every loop is bounded in count and
time (each socket waits at most 60 s). Prints a table with the ratio new/old
(below 1: the new server is faster) and the load average before and after.
Python 3's standard library only. Pin it to a set of cores (`taskset -c`)
for steadier figures; run it with the same binary as both to see the noise.
"""

import argparse
import asyncio
import json
import os
import re
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time
import urllib.parse

ADDRESS_LINE = re.compile(r"^http://127\.0\.0\.1:(\d+)/#key=(\S+)$")
TIMEOUT_S = 60


class Server:
    """One velmaris-web run with a fresh HOME, stopped with SIGTERM."""

    def __init__(self, label, binary):
        self.label = label
        self.home = tempfile.mkdtemp(prefix=f"velmaris-bench-web-{label}-")
        env = dict(os.environ, HOME=self.home)
        env.pop("XDG_CONFIG_HOME", None)
        env.pop("VELMARIS_TEST_HOOKS", None)
        self.process = subprocess.Popen(
            [binary, "--port", "0"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, text=True
        )
        line = self.process.stdout.readline().strip()
        match = ADDRESS_LINE.match(line)
        if match is None:
            self.stop()
            sys.exit(f"{binary} printed {line!r}, not its address")
        self.port = int(match.group(1))
        self.key = urllib.parse.unquote(match.group(2))

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=TIMEOUT_S)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.home, ignore_errors=True)

    def head(self, method, target, extra="", body=b""):
        """A request's bytes: the key, Host and Content-Length always."""
        head = (
            f"{method} {target} HTTP/1.1\r\nHost: 127.0.0.1:{self.port}\r\n"
            f"X-Velmaris-Key: {self.key}\r\nContent-Length: {len(body)}\r\n{extra}\r\n"
        )
        return head.encode() + body

    def connect(self):
        connection = socket.create_connection(("127.0.0.1", self.port), timeout=TIMEOUT_S)
        connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        return connection


class Reader:
    """Reads HTTP/1.1 answers (Content-Length or chunked) from one socket."""

    def __init__(self, connection):
        self.connection = connection
        self.pending = b""
        self.chunk = bytearray(1 << 20)
        self.closes = False  # the last answer said "Connection: close"

    def _fill(self):
        got = self.connection.recv(65536)
        if not got:
            raise ConnectionError("the server closed the connection mid-answer")
        self.pending += got

    def _until(self, end):
        """The bytes up to and without `end`, which is consumed too."""
        while end not in self.pending:
            self._fill()
        part, _, self.pending = self.pending.partition(end)
        return part

    def _exactly(self, length, body):
        """Reads `length` bytes, appended to `body` unless it is None."""
        taken = self.pending[:length]
        self.pending = self.pending[length:]
        if body is not None:
            body += taken
        remaining = length - len(taken)
        view = memoryview(self.chunk)
        while remaining > 0:
            got = self.connection.recv_into(view, min(remaining, len(self.chunk)))
            if got == 0:
                raise ConnectionError("the server closed the connection mid-body")
            if body is not None:
                body += view[:got]
            remaining -= got

    def answer(self, keep_body=True):
        """(status, body or its length): the next whole answer."""
        lines = self._until(b"\r\n\r\n").decode("latin-1").split("\r\n")
        status = int(lines[0].split(" ", 2)[1])
        length = 0
        chunked = False
        self.closes = False
        for line in lines[1:]:
            name, _, value = line.partition(":")
            name, value = name.strip().lower(), value.strip().lower()
            if name == "content-length":
                length = int(value)
            elif name == "connection":
                self.closes = "close" in [token.strip() for token in value.split(",")]
            elif name == "transfer-encoding":
                chunked = value.endswith("chunked")
        body = bytearray() if keep_body else None
        if not chunked:
            self._exactly(length, body)
            return status, (bytes(body) if keep_body else length)
        length = 0
        while True:
            size = int(self._until(b"\r\n").split(b";")[0], 16)
            if size == 0:
                while self._until(b"\r\n"):  # trailer fields, then the empty line
                    pass
                return status, (bytes(body) if keep_body else length)
            self._exactly(size, body)
            self._until(b"\r\n")
            length += size


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def round_trips(server, calls):
    """Seconds of each keyed get_app_info, one after the other on a kept-alive
    connection; when the server ends one (Connection: close), the next call's
    time includes opening a new one, as a browser's would."""
    request = server.head("POST", "/ipc/get_app_info", "Content-Type: application/json\r\n", b"{}")
    times = []
    connection = None
    try:
        for _ in range(calls):
            start = time.perf_counter()
            if connection is None:
                connection = server.connect()
                reader = Reader(connection)
            connection.sendall(request)
            status, body = reader.answer()
            times.append(time.perf_counter() - start)
            if status != 200 or b"Velmaris" not in body:
                sys.exit(f"{server.label}: get_app_info answered {status} {body[:200]!r}")
            if reader.closes:
                connection.close()
                connection = None
    finally:
        if connection is not None:
            connection.close()
    return times


def open_file(server, path):
    """The /file/TOKEN address of `path`, opened as the page opens a file."""
    with server.connect() as connection:
        reader = Reader(connection)
        body = json.dumps({"path": "file://" + path}).encode()
        connection.sendall(server.head("POST", "/ipc/plugin:shell%7Copen", "Content-Type: application/json\r\n", body))
        status, answer = reader.answer()
        if status != 200:
            sys.exit(f"{server.label}: plugin:shell|open answered {status} {answer[:200]!r}")
        connection.sendall(server.head("GET", "/file-address?path=" + urllib.parse.quote(path, safe="")))
        status, answer = reader.answer()
        if status != 200:
            sys.exit(f"{server.label}: /file-address answered {status} {answer[:200]!r}")
        return json.loads(answer)


def download(server, address, size):
    """Seconds to read the whole file at `address` on a new connection."""
    start = time.perf_counter()
    with server.connect() as connection:
        connection.sendall(
            f"GET {address} HTTP/1.1\r\nHost: 127.0.0.1:{server.port}\r\nConnection: close\r\n\r\n".encode()
        )
        status, length = Reader(connection).answer(keep_body=False)
    elapsed = time.perf_counter() - start
    if status != 200 or length != size:
        sys.exit(f"{server.label}: {address} answered {status} with {length} bytes, expected 200 with {size}")
    return elapsed


async def fetch_page(port):
    """Seconds for one GET / on its own connection, answer read whole."""
    start = time.perf_counter()
    reader, writer = await asyncio.open_connection("127.0.0.1", port)
    try:
        writer.write(
            f"GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nAccept-Encoding: br\r\nConnection: close\r\n\r\n".encode()
        )
        await writer.drain()
        head = await reader.readuntil(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        if lines[0].split(" ", 2)[1] != "200":
            raise ConnectionError(f"GET / answered {lines[0]}")
        lengths = [int(line.split(":", 1)[1]) for line in lines if line.lower().startswith("content-length:")]
        if lengths:
            await reader.readexactly(lengths[0])
        else:  # chunked (the request said Connection: close, so the answer ends with the chunks)
            while (size := int((await reader.readuntil(b"\r\n")).split(b";")[0], 16)) != 0:
                await reader.readexactly(size + 2)
            while await reader.readuntil(b"\r\n") != b"\r\n":
                pass
    finally:
        writer.close()
    return time.perf_counter() - start


async def many_pages(port, connections):
    """(seconds until all answered, each request's seconds)."""
    start = time.perf_counter()
    times = await asyncio.wait_for(
        asyncio.gather(*(fetch_page(port) for _ in range(connections))), timeout=TIMEOUT_S
    )
    return time.perf_counter() - start, times


def load_average():
    return "{:.2f} {:.2f} {:.2f}".format(*os.getloadavg())


def milliseconds(seconds):
    return f"{seconds * 1000:.3f} ms" if seconds < 0.01 else f"{seconds * 1000:.1f} ms"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--old", required=True, help="the current velmaris-web")
    parser.add_argument("--new", required=True, help="the velmaris-web to compare with it")
    parser.add_argument("--calls", type=int, default=2000)
    parser.add_argument("--downloads", type=int, default=10)
    parser.add_argument("--size-mb", type=int, default=50)
    parser.add_argument("--connections", type=int, default=500)
    parser.add_argument("--rounds", type=int, default=5)
    options = parser.parse_args()
    for binary in (options.old, options.new):
        if not os.access(binary, os.X_OK):
            sys.exit(f"not an executable: {binary}")

    load_before = load_average()
    fixtures = tempfile.mkdtemp(prefix="velmaris-bench-web-file-")
    servers = []
    try:
        size = options.size_mb * 1000 * 1000
        path = os.path.join(fixtures, "opened.mp4")
        block = os.urandom(1 << 20)
        with open(path, "wb") as out:
            for offset in range(0, size, len(block)):
                out.write(block[: min(len(block), size - offset)])

        servers = [Server("old", options.old), Server("new", options.new)]
        addresses = {server.label: open_file(server, path) for server in servers}
        trips = {server.label: [] for server in servers}
        downloads = {server.label: [] for server in servers}
        walls = {server.label: [] for server in servers}
        pages = {server.label: [] for server in servers}
        # Warm both: the page, a command and the file once each.
        for server in servers:
            round_trips(server, 20)
            download(server, addresses[server.label], size)
            asyncio.run(many_pages(server.port, 10))

        for round_number in range(options.rounds):
            order = servers if round_number % 2 == 0 else servers[::-1]
            for server in order:
                trips[server.label] += round_trips(server, max(1, options.calls // options.rounds))
            for server in order:
                for _ in range(max(1, options.downloads // options.rounds)):
                    downloads[server.label].append(download(server, addresses[server.label], size))
            for server in order:
                wall, times = asyncio.run(many_pages(server.port, options.connections))
                walls[server.label].append(wall)
                pages[server.label].append(times)
    finally:
        for server in servers:
            server.stop()
        shutil.rmtree(fixtures, ignore_errors=True)
    load_after = load_average()

    rows = [
        ("get_app_info round trip, median", trips, statistics.median, milliseconds),
        ("get_app_info round trip, p99", trips, lambda values: percentile(values, 0.99), milliseconds),
        (f"{options.size_mb} MB download, median", downloads, statistics.median,
         lambda seconds: f"{milliseconds(seconds)} ({size / seconds / 1e6:.0f} MB/s)"),
        (f"{options.connections} connections GET /, all answered (median round)", walls, statistics.median,
         milliseconds),
        (f"{options.connections} connections GET /, one request p99 (median round)", pages,
         lambda rounds: statistics.median(percentile(times, 0.99) for times in rounds), milliseconds),
        (f"{options.connections} connections GET /, slowest request (median round)", pages,
         lambda rounds: statistics.median(max(times) for times in rounds), milliseconds),
    ]
    print(f"old: {options.old}\nnew: {options.new}")
    print(f"{len(trips['old'])} calls, {len(downloads['old'])} downloads, "
          f"{options.rounds} rounds of {options.connections} connections per server")
    print(f"load average (1, 5, 15 min): before {load_before}, after {load_after}; {os.cpu_count()} cores\n")
    print("| measure | old | new | new/old |")
    print("|---|---|---|---|")
    for name, figures, summary, shown in rows:
        old, new = summary(figures["old"]), summary(figures["new"])
        print(f"| {name} | {shown(old)} | {shown(new)} | {new / old:.2f} |")


if __name__ == "__main__":
    main()
