#!/usr/bin/python3
"""A tree of 1,000 files of 4 KiB in 50 folders, through the 20 ms relay, walked over one
connection and over several.

    bench/walkbench.py [--runs N] [--before BUILD_DIR] [--build-dir BUILD_DIR]

The tree of bench/run.py (50 folders nested three to a folder, 1,000 files of 4 KiB) on
vsftpd behind bench/delayrelay.py (10 ms each way). orvanta-ftp --parallel 4 get -r and
put -r onto a server copy of the tree (--existing skip: the upload walks the server's tree
and sends nothing), and orvanta-ftp sync --dry-run (both trees walked, nothing sent), each
timed from start to end. With --before, the same commands of an orvanta-ftp built from an
earlier commit run alternated with this build's, run by run (3 runs unless given). Prints
one line per command and program: the median, minimum and maximum seconds.
"""
import argparse, os, random, shutil, statistics, sys, tempfile
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run as bench

parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
parser.add_argument("--runs", type=int, default=3)
parser.add_argument("--build-dir", default=os.path.join(bench.SOURCE_DIR, "build"))
parser.add_argument("--before", help="the build directory of an earlier orvanta-ftp")
args = parser.parse_args()

work = tempfile.mkdtemp(prefix="walkbench")
root = os.path.join(work, "root")
tree = os.path.join(root, "tree")
rng = random.Random(1)
folders = [tree]
for i in range(1, 50):
    folders.append(os.path.join(folders[(i - 1) // 3], f"folder {i:02d}"))
for folder in folders:
    os.makedirs(folder, exist_ok=True)
for i in range(1000):
    with open(os.path.join(folders[i % len(folders)], f"file-{i:05d}.bin"), "wb") as f:
        f.write(rng.randbytes(4096))
expected = bench.tree_shape(tree)
local = os.path.join(work, "local")

programs = {"now": os.path.join(args.build_dir, "tools", "orvanta-ftp")}
if args.before:
    programs["before"] = os.path.join(args.before, "tools", "orvanta-ftp")

server = bench.Server(work, root)
relay = bench.Relay(server.port)
password = (bench.PASSWORD + "\n").encode()


def command(program, options, *words):
    return [program, "--port", str(relay.port), "--user", bench.USER, "--password-stdin",
            "--parallel", "4", *options, "127.0.0.1", *words]


cases = {
    "get -r": lambda program: command(program, [], "get", "-r", "/tree", local + "/tree"),
    "put -r onto the same tree": lambda program: command(
        program, ["--existing", "skip"], "put", "-r", tree, "/tree"),
    "sync --dry-run": lambda program: command(
        program, ["--direction", "up", "--dry-run"], "sync", tree, "/tree"),
}
results = {}
try:
    for run in range(args.runs):
        for case, make in cases.items():
            for name in bench.rotated(list(programs), run):
                shutil.rmtree(local, ignore_errors=True)
                os.makedirs(local)
                seconds, _, _, _ = bench.timed(make(programs[name]), stdin=password)
                if case == "get -r" and bench.tree_shape(local + "/tree") != expected:
                    raise SystemExit(f"{name} {case}: the tree arrived different")
                results.setdefault((case, name), []).append(seconds)
                print(f"run {run + 1}: {case}, {name}: {seconds:.2f} s", flush=True)
finally:
    relay.stop()
    server.stop()
    shutil.rmtree(work)
for (case, name), times in results.items():
    print(f"{case} | {name} | {statistics.median(times):.2f} | {min(times):.2f} | "
          f"{max(times):.2f}")
