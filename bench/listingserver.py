#!/usr/bin/python3
"""A loopback FTP server that only logs in and serves one listing made up on the fly.

    bench/listingserver.py PORT FORM COUNT

FORM is "unix" (ordinary `ls -l` lines with distinct names) or "dos" (the shortest DOS
lines the parser takes, 14 bytes each). The listing is generated while it is sent, so a
listing of hundreds of megabytes costs this process no memory. Prints "ready PORT" once it
listens (PORT 0 lets the system choose); serves connections one after another until it is
killed.
"""
import socket
import sys

UNIX_LINE = b"-rw-r--r--   1 owner    group     %9d Mar  7  2024 entry-%07d-report.txt\r\n"
DOS_LINE = b"1-1-1 1:1 1 a\n"
CHUNK_LINES = 20000


def listing_chunks(form, count):
    if form == "dos":
        full = DOS_LINE * CHUNK_LINES
        for _ in range(count // CHUNK_LINES):
            yield full
        yield DOS_LINE * (count % CHUNK_LINES)
        return
    for start in range(0, count, CHUNK_LINES):
        yield b"".join(UNIX_LINE % (i * 37 % 10**9, i)
                       for i in range(start, min(count, start + CHUNK_LINES)))


def serve(control, form, count):
    reader = control.makefile("rb")

    def reply(text):
        control.sendall(text.encode() + b"\r\n")

    reply("220 listing server")
    passive = None
    for line in reader:
        verb = line.strip().split(b" ", 1)[0].upper()
        if verb == b"USER":
            reply("331 password please")
        elif verb == b"PASS":
            reply("230 logged in")
        elif verb == b"TYPE":
            reply("200 binary")
        elif verb == b"CWD":
            reply("250 here")
        elif verb == b"PASV":
            passive = socket.socket()
            passive.bind(("127.0.0.1", 0))
            passive.listen(1)
            port = passive.getsockname()[1]
            reply(f"227 Entering Passive Mode (127,0,0,1,{port // 256},{port % 256})")
        elif verb == b"LIST" and passive:
            data, _ = passive.accept()
            passive.close()
            passive = None
            reply("150 here it comes")
            try:
                for chunk in listing_chunks(form, count):
                    data.sendall(chunk)
                data.close()
                reply("226 done")
            except OSError:
                data.close()
                reply("426 the client went away")
        elif verb == b"QUIT":
            reply("221 bye")
            return
        else:
            reply("502 not here")


def main():
    port, form, count = int(sys.argv[1]), sys.argv[2], int(sys.argv[3])
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(4)
    # Port 0 lets the system choose; the caller reads the port it got.
    print(f"ready {listener.getsockname()[1]}", flush=True)
    while True:
        control, _ = listener.accept()
        try:
            serve(control, form, count)
        except OSError:
            pass
        finally:
            control.close()


if __name__ == "__main__":
    main()
