#!/usr/bin/python3
"""A loopback relay that delays every byte by a fixed time in each direction.

    bench/delayrelay.py UPSTREAM_PORT [--delay-ms MS] [--plain] [--lifetime SECONDS]

Listens on an ephemeral port of 127.0.0.1 and prints "port N" on its first line once it
accepts; every connection to it is relayed to 127.0.0.1:UPSTREAM_PORT. Each chunk read is
written on MS milliseconds (10 unless given) after it arrived, so a round trip through the
relay costs twice MS, while the chunks behind it keep flowing: the delay adds latency and
never limits throughput (up to MAX_IN_FLIGHT bytes wait in each direction).

As an FTP relay (the default) it reads the server's replies on each control connection and
rewrites 227 and 229 replies to a port of its own that relays, with the same delay, to the
data port the server offered, so passive data connections pay the round trip as well. Once
the server accepts AUTH TLS (234) the rest of that control connection is relayed as it is;
its data connections then go to the server directly. A server whose first bytes are not an
FTP reply (implicit TLS, SSH) is relayed as it is too. With --plain every connection is relayed
as bytes only (SSH, or any protocol).

It stops by itself when its standard input is a pipe and that ends (the process that started
it is gone or closed it), on SIGTERM or SIGINT, or after --lifetime seconds (3600 unless
given).
"""
import argparse
import asyncio
import os
import re
import signal
import stat
import sys

HOST = "127.0.0.1"
CHUNK = 256 * 1024
# Bytes that may wait in one direction before the relay stops reading that side.
MAX_IN_FLIGHT = 64 * 2**20
# A passive data port that nobody connects to is closed after this long.
DATA_ACCEPT_SECONDS = 60

PASV = re.compile(rb"^227 [^(\r\n]*\((\d+),(\d+),(\d+),(\d+),(\d+),(\d+)\)")
EPSV = re.compile(rb"^229 [^(\r\n]*\(\|\|\|(\d+)\|\)")


class DelayedPipe:
    """Copies one direction of a connection, each chunk leaving `delay` seconds after it
    arrived. `rewrite`, when given, turns each chunk read into the chunk to send (it may
    hold bytes back until a line is complete)."""

    def __init__(self, reader, writer, delay, rewrite=None):
        self.reader, self.writer, self.delay, self.rewrite = reader, writer, delay, rewrite
        self.source = None  # the writer of the reading side, aborted when the other fails
        self.queue = asyncio.Queue()
        self.room = asyncio.Semaphore(MAX_IN_FLIGHT // CHUNK)

    async def run(self):
        await asyncio.gather(self.read(), self.send())

    async def read(self):
        loop = asyncio.get_running_loop()
        try:
            while True:
                data = await self.reader.read(CHUNK)
                arrived = loop.time()
                if self.rewrite:
                    data = await self.rewrite(data)
                if data or self.reader.at_eof():
                    await self.room.acquire()
                    self.queue.put_nowait((arrived + self.delay, data))
                if self.reader.at_eof():
                    return
        except (ConnectionError, OSError):
            self.queue.put_nowait((loop.time(), None))

    async def send(self):
        loop = asyncio.get_running_loop()
        try:
            while True:
                due, data = await self.queue.get()
                self.room.release()
                wait = due - loop.time()
                if wait > 0:
                    await asyncio.sleep(wait)
                if data is None:  # the reading side failed: reset, do not pretend an end
                    self.writer.transport.abort()
                    return
                if not data:
                    if self.writer.can_write_eof():
                        self.writer.write_eof()
                    return
                self.writer.write(data)
                await self.writer.drain()
        except (ConnectionError, OSError):
            self.writer.transport.abort()
            if self.source:
                self.source.transport.abort()


# The event loop holds its tasks weakly: a relay whose sockets both wait (one paused, the
# other draining) would otherwise be collected half way.
RELAYS = set()


async def relay(client_reader, client_writer, upstream_port, delay, ftp):
    RELAYS.add(asyncio.current_task())
    try:
        await relay_connection(client_reader, client_writer, upstream_port, delay, ftp)
    except asyncio.CancelledError:
        # The relay is shutting down with this connection still open: nothing to report.
        pass
    finally:
        RELAYS.discard(asyncio.current_task())


async def relay_connection(client_reader, client_writer, upstream_port, delay, ftp):
    try:
        server_reader, server_writer = await asyncio.open_connection(HOST, upstream_port)
    except OSError:
        client_writer.transport.abort()
        return
    rewrite = ReplyRewriter(delay).rewrite if ftp else None
    upward = DelayedPipe(client_reader, server_writer, delay)
    downward = DelayedPipe(server_reader, client_writer, delay, rewrite)
    upward.source, downward.source = client_writer, server_writer
    try:
        await asyncio.gather(upward.run(), downward.run())
    finally:
        for writer in (client_writer, server_writer):
            writer.close()


class ReplyRewriter:
    """Rewrites the passive replies on one FTP control connection, server to client."""

    def __init__(self, delay):
        self.delay = delay
        self.pending = b""
        self.passthrough = False
        self.seen_reply = False

    async def rewrite(self, data):
        if self.passthrough:
            return data
        self.pending += data
        # Not FTP's text (SSH, implicit TLS): nothing to rewrite, and nothing held back.
        if len(self.pending) >= 3 and not self.pending[:3].isdigit() and not self.seen_reply:
            self.passthrough = True
            data, self.pending = self.pending, b""
            return data
        self.seen_reply = self.seen_reply or len(self.pending) >= 3
        out = []
        while b"\n" in self.pending:
            line, self.pending = self.pending.split(b"\n", 1)
            line += b"\n"
            out.append(await self.rewritten(line))
            if line.startswith(b"234 "):
                # TLS from here on: nothing more can be read, so nothing more is rewritten.
                self.passthrough = True
                out.append(self.pending)
                self.pending = b""
                break
        if not data and self.pending:  # the end: what is left is not a line, send it as is
            out.append(self.pending)
            self.pending = b""
        return b"".join(out)

    async def rewritten(self, line):
        pasv = PASV.match(line)
        if pasv:
            numbers = [int(n) for n in pasv.groups()]
            port = await open_data_port(numbers[4] * 256 + numbers[5], self.delay)
            return (b"227 Entering Passive Mode (127,0,0,1,%d,%d).\r\n"
                    % (port // 256, port % 256))
        epsv = EPSV.match(line)
        if epsv:
            port = await open_data_port(int(epsv.group(1)), self.delay)
            return line[:epsv.start(1)] + str(port).encode() + line[epsv.end(1):]
        return line


async def open_data_port(upstream_port, delay):
    """A port of the relay's own that relays its first connection to the server's data
    port, then closes; closed unused after DATA_ACCEPT_SECONDS."""
    accepted = asyncio.Event()

    async def on_connect(reader, writer):
        if accepted.is_set():
            writer.transport.abort()
            return
        accepted.set()
        server.close()
        await relay(reader, writer, upstream_port, delay, ftp=False)

    server = await asyncio.start_server(on_connect, HOST, 0)

    async def close_unused():
        try:
            await asyncio.wait_for(accepted.wait(), DATA_ACCEPT_SECONDS)
        except asyncio.TimeoutError:
            server.close()

    asyncio.get_running_loop().create_task(close_unused())
    return server.sockets[0].getsockname()[1]


async def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("upstream_port", type=int)
    parser.add_argument("--delay-ms", type=float, default=10.0)
    parser.add_argument("--plain", action="store_true")
    parser.add_argument("--lifetime", type=float, default=3600.0)
    args = parser.parse_args()
    delay = args.delay_ms / 1000
    server = await asyncio.start_server(
        lambda r, w: relay(r, w, args.upstream_port, delay, not args.plain), HOST, 0)
    loop = asyncio.get_running_loop()
    stop = loop.create_future()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, lambda: stop.done() or stop.set_result(None))
    waits = [stop]
    # A pipe on standard input ending is the sign that whoever started the relay is gone.
    if stat.S_ISFIFO(os.fstat(0).st_mode) or stat.S_ISSOCK(os.fstat(0).st_mode):
        stdin = asyncio.StreamReader()
        await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(stdin), sys.stdin)
        waits.append(loop.create_task(stdin.read()))
    print(f"port {server.sockets[0].getsockname()[1]}", flush=True)
    await asyncio.wait(waits, timeout=args.lifetime, return_when=asyncio.FIRST_COMPLETED)
    server.close()


if __name__ == "__main__":
    asyncio.run(main())
