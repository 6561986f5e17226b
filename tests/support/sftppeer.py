#!/usr/bin/python3
"""An SSH server on loopback for the tests, on paramiko's server side: password and
keyboard-interactive logins, and SFTP version 3 over a folder, spoken here byte by byte so
that a test can make it misbehave as real servers never do (--mode). Prints its port on the
first line of standard output once it listens."""

import argparse
import hashlib
import os
import socket
import stat
import struct
import sys
import threading

import paramiko

INIT, VERSION, OPEN, CLOSE, READ, WRITE, LSTAT, FSTAT = 1, 2, 3, 4, 5, 6, 7, 8
OPENDIR, READDIR, REMOVE, MKDIR, RMDIR, REALPATH, STAT, RENAME = 11, 12, 13, 14, 15, 16, 17, 18
STATUS, HANDLE, DATA, NAME, ATTRS = 101, 102, 103, 104, 105
EXTENDED, EXTENDED_REPLY = 200, 201
OK, EOF, NO_SUCH_FILE, FAILURE, UNSUPPORTED = 0, 1, 2, 4, 8

HOSTILE_NAMES = [b".", b"..", b"a/b", b"nul\x00name", b"cr\rname", b"lf\nname",
                 b"\x1b[31mred", b"\xff\xfenot-utf8", b".hidden", b"good.txt"]


def u32(value):
    return struct.pack(">I", value)


def string(data):
    return u32(len(data)) + data


def attributes(info):
    # With the owner's and group's numbers: the long form of a listed name is left empty.
    flags, body = 0x1 | 0x2 | 0x4 | 0x8, b""
    body += struct.pack(">Q", info.st_size) + u32(info.st_uid) + u32(info.st_gid) + u32(info.st_mode)
    body += u32(int(info.st_atime)) + u32(int(info.st_mtime))
    return u32(flags) + body


def file_attributes(mode, size, mtime=1700000000):
    return u32(0x1 | 0x4 | 0x8) + struct.pack(">Q", size) + u32(mode) + u32(mtime) + u32(mtime)


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def u32(self):
        value = struct.unpack_from(">I", self.data, self.at)[0]
        self.at += 4
        return value

    def u64(self):
        value = struct.unpack_from(">Q", self.data, self.at)[0]
        self.at += 8
        return value

    def string(self):
        length = self.u32()
        value = self.data[self.at:self.at + length]
        self.at += length
        return value


class Sftp:
    sessions = 0

    def __init__(self, channel, root, mode):
        self.channel, self.root, self.mode = channel, root, mode
        Sftp.sessions += 1
        self.first = Sftp.sessions == 1
        self.handles, self.next_handle = {}, 0
        self.held_reads = []

    def local(self, path):
        parts = [p for p in path.decode("utf-8", "surrogateescape").split("/") if p not in ("", ".")]
        kept = []
        for part in parts:
            if part == "..":
                if kept:
                    kept.pop()
            else:
                kept.append(part)
        return os.path.join(self.root, *kept), "/" + "/".join(kept)

    def receive(self, count):
        data = b""
        while len(data) < count:
            piece = self.channel.recv(count - len(data))
            if not piece:
                return None
            data += piece
        return data

    def send(self, kind, payload):
        self.channel.sendall(u32(len(payload) + 1) + bytes([kind]) + payload)

    def status(self, request, code, message=b""):
        self.send(STATUS, u32(request) + u32(code) + string(message) + string(b""))

    def handle(self, value):
        self.next_handle += 1
        key = str(self.next_handle).encode()
        self.handles[key] = value
        return key

    def serve(self):
        while True:
            header = self.receive(4)
            if header is None:
                return
            body = self.receive(struct.unpack(">I", header)[0])
            if body is None:
                return
            kind, reader = body[0], Reader(body[1:])
            if kind == INIT:
                extensions = b""
                if self.mode.startswith("check-file"):
                    extensions = string(b"check-file") + string(b"md5,sha1,sha256")
                self.send(VERSION, u32(3) + extensions)
                continue
            request = reader.u32()
            try:
                self.answer(kind, request, reader)
            except OSError as error:
                self.status(request, NO_SUCH_FILE if error.errno == 2 else FAILURE,
                            error.strerror.encode())

    def answer(self, kind, request, reader):
        if kind == REALPATH:
            asked = reader.string()
            if asked == b"." and self.mode == "no-home":
                self.status(request, FAILURE, b"no home here")
                return
            if asked == b"." and self.mode == "relative-home":
                self.send(NAME, u32(request) + u32(1) + string(b"home") + string(b"") + u32(0))
                return
            _, shown = self.local(asked)
            self.send(NAME, u32(request) + u32(1) + string(shown.encode()) + string(b"")
                      + u32(0))
        elif kind in (STAT, LSTAT):
            path, _ = self.local(reader.string())
            info = os.stat(path) if kind == STAT else os.lstat(path)
            size = info.st_size
            if self.mode == "lying-size" and stat.S_ISREG(info.st_mode):
                size = 1000000
            self.send(ATTRS, u32(request) + file_attributes(info.st_mode, size, int(info.st_mtime)))
            if self.mode == "closes-idle" and self.first and path.endswith("/idle"):
                # The first session ends once it has answered for the folder "idle", as a
                # server ending an idle connection; the marker beside the root says so.
                transport = self.channel.get_transport()
                transport.sock.shutdown(socket.SHUT_RDWR)
                transport.close()
                open(os.path.join(os.path.dirname(self.root), "closed-idle"), "w").close()
        elif kind == OPENDIR:
            path, _ = self.local(reader.string())
            names = sorted(os.listdir(path))
            self.send(HANDLE, u32(request) + string(self.handle(["dir", path, names, 0])))
        elif kind == READDIR:
            entry = self.handles[reader.string()]
            self.readdir(request, entry)
        elif kind == OPEN:
            path, _ = self.local(reader.string())
            flags = reader.u32()
            mode = os.O_RDONLY
            if flags & 0x2:
                mode = os.O_WRONLY | (os.O_CREAT if flags & 0x8 else 0) | (os.O_TRUNC if flags & 0x10 else 0)
            descriptor = os.open(path, mode, 0o644)
            self.send(HANDLE, u32(request) + string(self.handle(["file", descriptor])))
        elif kind == READ:
            entry = self.handles[reader.string()]
            offset, length = reader.u64(), reader.u32()
            self.read(request, entry[1], offset, length)
        elif kind == WRITE:
            entry = self.handles[reader.string()]
            offset, data = reader.u64(), reader.string()
            os.pwrite(entry[1], data, offset)
            self.status(request, OK)
        elif kind == CLOSE:
            entry = self.handles.pop(reader.string(), None)
            if entry and entry[0] == "file":
                os.close(entry[1])
            self.status(request, OK)
        elif kind == MKDIR:
            os.mkdir(self.local(reader.string())[0])
            self.status(request, OK)
        elif kind == RMDIR:
            os.rmdir(self.local(reader.string())[0])
            self.status(request, OK)
        elif kind == REMOVE:
            os.remove(self.local(reader.string())[0])
            self.status(request, OK)
        elif kind == RENAME:
            source, target = self.local(reader.string())[0], self.local(reader.string())[0]
            os.rename(source, target)
            self.status(request, OK)
        elif kind == EXTENDED and reader.string() == b"check-file-name" \
                and self.mode.startswith("check-file"):
            self.check_file(request, reader)
        else:
            self.status(request, UNSUPPORTED, b"unsupported")

    def check_file(self, request, reader):
        """The hash of a whole file as one block; the modes check-file-short (a byte missing)
        and check-file-md5 (another algorithm than asked) lie about it."""
        path, _ = self.local(reader.string())
        algorithms, start, length, block = reader.string(), reader.u64(), reader.u64(), reader.u32()
        if b"sha256" not in algorithms.split(b",") or (start, length, block) != (0, 0, 0):
            self.status(request, FAILURE, b"not asked for the whole file with sha256")
            return
        with open(path, "rb") as f:
            content = f.read()
        algorithm, digest = b"sha256", hashlib.sha256(content).digest()
        if self.mode == "check-file-short":
            digest = digest[:-1]
        if self.mode == "check-file-md5":
            algorithm, digest = b"md5", hashlib.md5(content).digest() * 2
        self.send(EXTENDED_REPLY, u32(request) + string(b"check-file") + string(algorithm) + digest)

    def readdir(self, request, entry):
        if self.mode == "endless-listing":
            # Never the end: the same sixteen thousand short names, bare of attributes, every
            # time, so that the client's bound comes within seconds.
            if not hasattr(self, "endless"):
                self.endless = u32(16000) + b"".join(string(b"%x" % (i + 16)) + string(b"") + u32(0)
                                                     for i in range(16000))
            self.send(NAME, u32(request) + self.endless)
            return
        if entry[3] > 0:
            self.status(request, EOF, b"end")
            return
        entry[3] = 1
        if self.mode == "hostile-names":
            listed = b"".join(string(name) + string(b"") + file_attributes(0o100644, 5)
                              for name in HOSTILE_NAMES)
            self.send(NAME, u32(request) + u32(len(HOSTILE_NAMES)) + listed)
            return
        listed = b""
        for name in entry[2]:
            info = os.lstat(os.path.join(entry[1], name))
            listed += string(name.encode("utf-8", "surrogateescape")) + string(b"") + attributes(info)
        self.send(NAME, u32(request) + u32(len(entry[2])) + listed)

    def read(self, request, descriptor, offset, length):
        if self.mode == "stalled-read":
            return
        if self.mode == "huge-packet":
            self.channel.sendall(u32(10 * 1024 * 1024) + bytes([DATA]))
            return
        data = os.pread(descriptor, length, offset)
        if not data:
            # Held replies go out before the end is told: every request is answered.
            for held in reversed(self.held_reads):
                self.send(DATA, held)
            self.held_reads = []
            self.status(request, EOF, b"end of file")
            return
        if self.mode == "oversized-data":
            data += b"x" * 16
        if self.mode == "short-reads":
            data = data[:length // 3 or 1]
        if self.mode == "reordered-reads":
            # Answered in the reverse order of asking, eight at a time.
            self.held_reads.append(u32(request) + string(data))
            if len(self.held_reads) == 8 or len(data) < length:
                for held in reversed(self.held_reads):
                    self.send(DATA, held)
                self.held_reads = []
            return
        self.send(DATA, u32(request) + string(data))


class Server(paramiko.ServerInterface):
    def __init__(self, options):
        self.options = options

    def get_allowed_auths(self, username):
        return self.options.auth

    def check_auth_password(self, username, password):
        if "password" in self.options.auth.split(",") and username == self.options.user \
                and password == self.options.password:
            return paramiko.AUTH_SUCCESSFUL
        return paramiko.AUTH_FAILED

    def check_auth_interactive(self, username, submethods):
        if "keyboard-interactive" not in self.options.auth.split(",") or username != self.options.user:
            return paramiko.AUTH_FAILED
        query = paramiko.InteractiveQuery("Orvanta test login", "Answer both questions.")
        query.add_prompt("Password: ", False)
        query.add_prompt("Colour: ", True)
        return query

    def check_auth_interactive_response(self, responses):
        if list(responses) == [self.options.password, "blue"]:
            return paramiko.AUTH_SUCCESSFUL
        return paramiko.AUTH_FAILED

    def check_channel_request(self, kind, chanid):
        if kind == "session":
            return paramiko.OPEN_SUCCEEDED
        return paramiko.OPEN_FAILED_ADMINISTRATIVELY_PROHIBITED

    def check_channel_subsystem_request(self, channel, name):
        if name != "sftp":
            return False
        sftp = Sftp(channel, self.options.root, self.options.mode)

        def run():
            try:
                sftp.serve()
            except (EOFError, OSError, paramiko.SSHException):
                pass
            channel.close()

        threading.Thread(target=run, daemon=True).start()
        return True


def serve_connection(client, options, host_key):
    transport = paramiko.Transport(client)
    transport.add_server_key(host_key)
    try:
        transport.start_server(server=Server(options))
        while transport.is_active():
            transport.join(1)
    except (EOFError, OSError, paramiko.SSHException):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host-key", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="orvanta")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--auth", default="password,keyboard-interactive")
    parser.add_argument("--mode", default="normal")
    options = parser.parse_args()
    host_key = paramiko.Ed25519Key.from_private_key_file(options.host_key)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    print(listener.getsockname()[1], flush=True)
    while True:
        client, _ = listener.accept()
        threading.Thread(target=serve_connection, args=(client, options, host_key), daemon=True).start()


if __name__ == "__main__":
    main()
