#!/usr/bin/python3
"""Serves a directory over FTP on loopback with pyftpdlib for tests, the demo and benchmarks.

Listings with MLSD mark symbolic links as links, as the Unix servers that mark them do;
--stock-mlsd serves pyftpdlib's own MLSD, which describes a link by what it points to.
Binds an ephemeral port unless one is given, prints the port on the first line of standard
output, and exits when standard input closes (so the server never outlives its parent).
"""
import argparse
import logging
import os
import sys
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


class LinkMarkingFS(AbstractedFS):
    """MLSD as the Unix servers that mark links give it ("type=OS.unix=slink;"): pyftpdlib
    itself describes the file a link points to there (and leaves out a broken link), while
    its LIST shows the link."""

    def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
        links = {name for name in listing if os.path.islink(os.path.join(basedir, name))}
        others = [name for name in listing if name not in links]
        yield from super().format_mlsx(basedir, others, perms, facts, ignore_err)
        for name in sorted(links):
            st = os.lstat(os.path.join(basedir, name))
            modified = time.strftime("%Y%m%d%H%M%S", time.gmtime(st.st_mtime))
            line = "type=OS.unix=slink;size=%d;modify=%s; %s\r\n" % (st.st_size, modified, name)
            yield line.encode("utf8", self.cmd_channel.unicode_errors)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="orvanta")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--certfile", help="require TLS for logins and data with this certificate")
    parser.add_argument("--keyfile")
    parser.add_argument("--stock-mlsd", action="store_true",
                        help="MLSD as pyftpdlib gives it: a link as its target, broken ones left out")
    args = parser.parse_args()

    logging.basicConfig(level=logging.ERROR)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")

    handler = FTPHandler
    if args.certfile:
        handler = TLS_FTPHandler
        handler.certfile = args.certfile
        handler.keyfile = args.keyfile
        handler.tls_control_required = True
        handler.tls_data_required = True
    handler.authorizer = authorizer
    handler.abstracted_fs = AbstractedFS if args.stock_mlsd else LinkMarkingFS
    handler.banner = "orvanta test server ready"

    server = FTPServer((args.host, args.port), handler)
    print(server.address[1], flush=True)

    def watch_parent():
        sys.stdin.read()
        os._exit(0)

    threading.Thread(target=watch_parent, daemon=True).start()
    server.serve_forever(handle_exit=False)


if __name__ == "__main__":
    main()
