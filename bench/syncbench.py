#!/usr/bin/python3
"""A synchronisation of 10,000 files of which 10 changed, through the 20 ms relay.

    bench/syncbench.py [RUNS]

A local tree of 100 folders of 100 small files is copied to vsftpd with its times; then 10
local files change (newer, longer). orvanta-ftp sync --parallel 4 and lftp's
mirror -R --only-newer --parallel=4 each bring the server's copy up to date through
bench/delayrelay.py (10 ms each way), alternated run by run (2 runs unless given), from a
fresh copy each time; the 10 files are checked on the server after each run. Needs the
build in build/ and lftp.
"""
import os, shutil, subprocess, sys, time, tempfile
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run as bench

work = tempfile.mkdtemp(prefix="syncbench")
root = os.path.join(work, "root"); local = os.path.join(work, "local")
os.makedirs(root)
old = time.time() - 86400 * 3
for d in range(100):
    for f in range(100):
        p = os.path.join(local, f"d{d:03}", f"f{f:03}.txt")
        os.makedirs(os.path.dirname(p), exist_ok=True)
        with open(p, "w") as fh: fh.write(f"file {d} {f}\n" * 4)
        os.utime(p, (old, old))
def reset_server():
    shutil.rmtree(os.path.join(root, "tree"), ignore_errors=True)
    shutil.copytree(local, os.path.join(root, "tree"), copy_function=shutil.copy2)
changed = [os.path.join(local, f"d{d*10:03}", "f050.txt") for d in range(10)]
def change_local():
    now = time.time() - 3600
    for p in changed:
        with open(p, "w") as fh: fh.write("changed content, longer than before\n" * 5)
        os.utime(p, (now, now))
def unchange_local():
    for p in changed:
        d, f = p.split("/")[-2:]
        with open(p, "w") as fh: fh.write(f"file {int(d[1:])} {int(f[1:4])}\n" * 4)
        os.utime(p, (old, old))
def check():
    for p in changed:
        rel = os.path.relpath(p, local)
        if open(p).read() != open(os.path.join(root, "tree", rel)).read():
            raise SystemExit(f"{rel} did not arrive")
server = bench.Server(work, root)
relay = bench.Relay(server.port)
tool = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "build", "tools", "orvanta-ftp")
results = {"orvanta": [], "lftp": []}
try:
    for run in range(int(sys.argv[1]) if len(sys.argv) > 1 else 2):
        for name in (["orvanta", "lftp"] if run % 2 == 0 else ["lftp", "orvanta"]):
            unchange_local(); reset_server(); change_local()
            if name == "orvanta":
                cmd = [tool, "--port", str(relay.port), "--user", bench.USER, "--password-stdin",
                       "--parallel", "4", "127.0.0.1", "sync", local, "/tree"]
                inp = (bench.PASSWORD + "\n").encode()
            else:
                cmd = ["lftp", "-c", f"set ftp:ssl-allow no; set net:max-retries 1; set cmd:fail-exit yes; "
                       f"open -u {bench.USER},{bench.PASSWORD} -p {relay.port} 127.0.0.1; "
                       f"mirror -R --only-newer --parallel=4 {local} /tree"]
                inp = None
            start = time.monotonic()
            done = subprocess.run(cmd, input=inp, capture_output=True)
            seconds = time.monotonic() - start
            if done.returncode != 0:
                raise SystemExit(f"{name} failed: {done.stderr.decode()[:500]}")
            check()
            results[name].append(seconds)
            print(name, f"{seconds:.2f}", done.stderr.decode().splitlines()[:1], flush=True)
finally:
    relay.stop(); server.stop()
print({k: sorted(v) for k, v in results.items()})
shutil.rmtree(work)
