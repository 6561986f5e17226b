#!/usr/bin/python3
"""Synchronisation for bench/run.py: a tree of 10,000 files of which 10 changed, through the
20 ms relay, against lftp's mirror -R --only-newer --parallel=4.

A local tree of 100 folders of 100 small files is copied to the server with its times; then
10 local files change (newer, longer). orvanta-ftp sync --parallel 4 and lftp's
mirror -R --only-newer --parallel=4 each bring the server's copy up to date through
bench/delayrelay.py (10 ms each way), alternated run by run, from a fresh copy each time;
the 10 files are checked on the server after each run.

    bench/syncbench.py [RUNS]

runs it alone against a vsftpd of its own (2 runs unless given) and prints its section of
docs/performance.md; bench/run.py measures it with the rest. Needs the build in build/ and
lftp.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TARGET = 1.0


def shape(args):
    """Folders, files in each, files changed: tiny for a smoke run."""
    return (3, 5, 2) if args.smoke else (100, 100, 10)


class Tree:
    """The local tree, the server's copy of it, and the files that change between runs."""

    def __init__(self, base, root, folders, files, changed):
        self.local = os.path.join(base, "sync-local")
        self.remote = os.path.join(root, "synctree")
        self.old = time.time() - 86400 * 3
        for d in range(folders):
            for f in range(files):
                self.write(os.path.join(self.local, f"d{d:03}", f"f{f:03}.txt"),
                           f"file {d} {f}\n" * 4, self.old)
        step = max(1, folders // changed)
        self.changed = [os.path.join(self.local, f"d{d * step:03}", f"f{files // 2:03}.txt")
                        for d in range(changed)]

    @staticmethod
    def write(path, text, when):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        os.utime(path, (when, when))

    def reset(self):
        """The server's copy as it was, then the changes made here."""
        for path in self.changed:
            d, f = path.split("/")[-2:]
            self.write(path, f"file {int(d[1:])} {int(f[1:4])}\n" * 4, self.old)
        shutil.rmtree(self.remote, ignore_errors=True)
        shutil.copytree(self.local, self.remote, copy_function=shutil.copy2)
        now = time.time() - 3600
        for path in self.changed:
            self.write(path, "changed content, longer than before\n" * 5, now)

    def check(self, failure):
        for path in self.changed:
            relative = os.path.relpath(path, self.local)
            with open(path) as mine, open(os.path.join(self.remote, relative)) as theirs:
                if mine.read() != theirs.read():
                    raise failure(f"sync: {relative} did not arrive")


def commands(run, orvanta, port, local):
    password = (run.PASSWORD + "\n").encode()
    return {
        "orvanta": ([orvanta, "--port", str(port), "--user", run.USER, "--password-stdin",
                     "--parallel", "4", "127.0.0.1", "sync", local, "/synctree"], password),
        "lftp": (["lftp", "-c", f"set ftp:ssl-allow no; set net:max-retries 1; "
                  f"set cmd:fail-exit yes; open -u {run.USER},{run.PASSWORD} -p {port} "
                  f"127.0.0.1; mirror -R --only-newer --parallel=4 {local} /synctree"], None),
    }


def measure(run, args, base, root, server_port, orvanta, runs):
    """Seconds of each contender's runs through a relay in front of server_port."""
    folders, files, changed = shape(args)
    tree = Tree(base, root, folders, files, changed)
    relay = run.Relay(server_port)
    results = {"orvanta": [], "lftp": [], "files": folders * files, "changed": changed,
               "folders": folders}
    try:
        contenders = commands(run, orvanta, relay.port, tree.local)
        for index in range(runs):
            order = ["orvanta", "lftp"] if index % 2 == 0 else ["lftp", "orvanta"]
            for name in order:
                tree.reset()
                command, stdin = contenders[name]
                seconds, _, _, _ = run.timed(command, stdin=stdin)
                tree.check(run.BenchFailure)
                results[name].append(seconds)
    finally:
        relay.stop()
        shutil.rmtree(tree.remote, ignore_errors=True)
        shutil.rmtree(tree.local, ignore_errors=True)
    return results


def report_lines(run, args, results):
    """The synchronisation section of docs/performance.md."""
    ours, theirs = results["orvanta"], results["lftp"]
    factor = statistics.median(ours) / statistics.median(theirs)
    rtt = 2 * run.RELAY_DELAY_MS
    lines = ["", f"## Synchronising {results['files']:,} files of which {results['changed']} "
             "changed", "",
             f"{results['folders']} folders of {results['files'] // results['folders']} small "
             "files, copied to vsftpd with their times; "
             f"{results['changed']} local files then changed (newer and longer). Each contender "
             f"brings the server's copy up to date through the {rtt} ms relay "
             f"({run.RELAY_DELAY_MS} ms each way), from a fresh copy each run, alternated, "
             f"{len(ours)} run{'' if len(ours) == 1 else 's'} each; the changed files are checked on the server after each "
             "run. Both walk the two trees and send only the changed files.", "",
             "| Through the relay | seconds median | min | max |", "|---|---:|---:|---:|",
             "| `orvanta-ftp --parallel 4 sync LOCAL /synctree` | {} | {} | {} |".format(
                 *run.summary(ours, 2)),
             "| `lftp -e \"mirror -R --only-newer --parallel=4\"` | {} | {} | {} |".format(
                 *run.summary(theirs, 2)),
             "", f"Orvanta takes {factor:.2f} times lftp's time (target: at most "
             f"{TARGET:.2f}; {'met' if factor <= TARGET else 'not met'})."]
    if args.smoke:
        lines += ["", "(A smoke run at tiny sizes: the figures mean nothing.)"]
    return lines


def main():
    sys.path.insert(0, HERE)
    import run
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("runs", nargs="?", type=int, default=2)
    parser.add_argument("--smoke", action="store_true")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="syncbench-")
    root = os.path.join(work, "root")
    os.makedirs(root)
    server = run.Server(work, root)
    try:
        orvanta = run.Tools.find(os.path.join(os.path.dirname(HERE), "build"), "orvanta-ftp")
        results = measure(run, args, work, root, server.port, orvanta, args.runs)
        print("\n".join(report_lines(run, args, results)))
    except run.BenchFailure as failure:
        print(f"[bench] failed: {failure}", file=sys.stderr)
        return 1
    finally:
        server.stop()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
