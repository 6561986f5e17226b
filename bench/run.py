#!/usr/bin/python3
"""Orvanta measured side by side with curl and lftp, in one run on this machine.

Sets everything up (a tmpfs, vsftpd on loopback, the files), then measures transfers (plain
and over TLS), many small downloads, listings, the listing parser, the window's responsiveness
browsing while a download runs, SFTP against OpenSSH's sftp and a synchronisation against lftp's
mirror, alternating the contenders run by run, and writes a Markdown table of medians, minima,
maxima and ratios of medians.

    bench/run.py [--build-dir DIR] [--out FILE] [--runs N] [--size-mib N] [--smoke]

BENCH_RUNS and BENCH_SIZE_MIB set the defaults of --runs and --size-mib. --smoke runs
every measurement once at tiny sizes and checks only that each ran and the table was
written; it never judges a time.
"""
import argparse
import datetime
import os
import platform
import random
import shlex
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

import sftpbench
import syncbench

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(HERE)
USER, PASSWORD = "bench", "bench"
MB = 1e6
NAMESPACE_MARK = "ORVANTA_BENCH_IN_NAMESPACE"
# No single command of a run takes this long unless it hangs (a 1 GiB transfer takes seconds).
COMMAND_TIMEOUT = 300


class BenchFailure(Exception):
    pass


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default=os.path.join(SOURCE_DIR, "build"))
    parser.add_argument("--out", default=os.path.join(SOURCE_DIR, "docs", "performance.md"))
    parser.add_argument("--runs", type=int, default=int(os.environ.get("BENCH_RUNS", "7")))
    parser.add_argument("--size-mib", type=int,
                        default=int(os.environ.get("BENCH_SIZE_MIB", "1024")))
    parser.add_argument("--smoke", action="store_true")
    parser.add_argument("--only-sftp", action="store_true",
                        help="measure SFTP (and the FTP listing it is held against) alone and "
                             "put its section in place of the one in --out")
    args = parser.parse_args()
    args.build_dir = os.path.abspath(args.build_dir)
    args.out = os.path.abspath(args.out)
    if args.smoke:
        args.runs, args.size_mib = 1, 4
        args.small_files, args.small_size, args.entries = 20, 4096, 2000
        args.tree_files, args.tree_folders = 20, 5
    else:
        args.small_files, args.small_size, args.entries = 1000, 4096, 100_000
        args.tree_files, args.tree_folders = 1000, 50
    if args.runs < 1 or args.size_mib < 4:
        parser.error("--runs must be at least 1 and --size-mib at least 4")
    return args


# ---------------------------------------------------------------- the place to work in

def enter_private_namespace():
    """Re-runs this script inside its own mount namespace, so a tmpfs can be mounted
    there without touching the machine's mounts; falls back to /dev/shm when it cannot."""
    if os.environ.get(NAMESPACE_MARK) or os.geteuid() != 0 or not shutil.which("unshare"):
        return
    env = dict(os.environ, **{NAMESPACE_MARK: "1"})
    probe = subprocess.run(["unshare", "--mount", "--propagation", "private", "true"],
                           capture_output=True)
    if probe.returncode != 0:
        return
    os.execvpe("unshare", ["unshare", "--mount", "--propagation", "private",
                           sys.executable, os.path.abspath(__file__)] + sys.argv[1:], env)


def make_workspace(args, notes):
    """A tmpfs with room for three times the transfer size, or /dev/shm; shrinks the size
    (and says so) when there is not enough room."""
    wanted = 3 * args.size_mib * 2**20 + 256 * 2**20
    base = tempfile.mkdtemp(prefix="orvanta-bench-")
    mounted = False
    if os.environ.get(NAMESPACE_MARK):
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={wanted},nr_inodes=0",
                                 "orvanta-bench", base], capture_output=True)
        mounted = result.returncode == 0
    if mounted:
        notes.append(f"Files on a private tmpfs of {wanted // 2**20} MiB.")
    else:
        os.rmdir(base)
        base = tempfile.mkdtemp(prefix="orvanta-bench-", dir="/dev/shm")
        notes.append("Files on /dev/shm (no private tmpfs could be mounted).")
    stat = os.statvfs(base)
    free = stat.f_bavail * stat.f_frsize
    if free < 3 * args.size_mib * 2**20:
        shrunk = max(4, (free // 3 - 128 * 2**20) // 2**20)
        notes.append(f"Only {free // 2**20} MiB free on the tmpfs: the transfer size was "
                     f"shrunk from {args.size_mib} MiB to {shrunk} MiB.")
        args.size_mib = shrunk
    return base, mounted


# ---------------------------------------------------------------- processes and servers

def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_greeting(port, deadline=15.0):
    end = time.monotonic() + deadline
    while time.monotonic() < end:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=2) as s:
                if s.recv(64).startswith(b"220"):
                    return
        except OSError:
            time.sleep(0.05)
    raise BenchFailure(f"no FTP greeting on port {port}")


def is_listening(port):
    wanted = f":{port:04X} "
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as f:
                for line in f.readlines()[1:]:
                    fields = line.split()
                    if (fields[1] + " ").endswith(wanted) and fields[3] == "0A":
                        return True
        except OSError:
            pass
    return False


class Server:
    """vsftpd on loopback through the test support script, in its own process group; with a
    certificate and key, TLS is required for logins and data (and session reuse on data)."""

    def __init__(self, work, root, name="vsftpd", tls=None):
        self.port = free_port()
        self.log = open(os.path.join(work, f"{name}.log"), "w")
        env = dict(os.environ)
        if tls:
            env["TLS_CERT"], env["TLS_KEY"] = tls
        self.process = subprocess.Popen(
            [os.path.join(SOURCE_DIR, "tests", "support", "vsftpd-run.sh"),
             os.path.join(work, name), root, str(self.port), USER, PASSWORD],
            stdout=self.log, stderr=subprocess.STDOUT, start_new_session=True, env=env)
        try:
            wait_for_greeting(self.port)
        except BenchFailure:
            self.stop()
            raise

    def stop(self):
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self.log.close()


RELAY = os.path.join(HERE, "delayrelay.py")
# Each way through the relay: a round trip of 20 ms, as from home to a server.
RELAY_DELAY_MS = 10


class Relay:
    """bench/delayrelay.py in front of a server's port: every byte delayed RELAY_DELAY_MS
    each way, passive data connections too (with plain=True, bytes only, for any protocol).
    It ends when its standard input, held here, is closed."""

    def __init__(self, upstream_port, plain=False, delay_ms=RELAY_DELAY_MS):
        command = [sys.executable, RELAY, str(upstream_port), "--delay-ms", str(delay_ms)]
        self.process = subprocess.Popen(command + (["--plain"] if plain else []),
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        first = self.process.stdout.readline().split()
        if len(first) != 2 or first[0] != b"port":
            self.stop()
            raise BenchFailure("the delaying relay did not start")
        self.port = int(first[1])

    def stop(self):
        self.process.stdin.close()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def relay_round_trips(port, count):
    """Seconds of each of count NOOPs answered through the relay on port, after a login."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as s:
        replies = s.makefile("rb")

        def ask(line):
            s.sendall(line + b"\r\n")
            reply = replies.readline()
            if not reply[:1].isdigit():
                raise BenchFailure(f"the relay passed on no reply to {line!r}")
            return reply

        if not replies.readline().startswith(b"220"):
            raise BenchFailure("no greeting through the relay")
        ask(b"USER " + USER.encode())
        ask(b"PASS " + PASSWORD.encode())
        times = []
        for _ in range(count):
            start = time.perf_counter()
            ask(b"NOOP")
            times.append(time.perf_counter() - start)
        return times


def timed(command, stdin=None, stdout=None, env=None):
    """Runs a command under /usr/bin/time; returns (seconds, peak RSS in kB, its stdout,
    its CPU seconds in user and kernel mode)."""
    rss_file = tempfile.NamedTemporaryFile(prefix="rss-", delete=False)
    rss_file.close()
    start = time.perf_counter()
    try:
        result = subprocess.run(["/usr/bin/time", "-f", "%M %U %S", "-o", rss_file.name] + command,
                                input=stdin, stdout=stdout if stdout else subprocess.PIPE,
                                stderr=subprocess.PIPE, env=env, timeout=COMMAND_TIMEOUT)
    except subprocess.TimeoutExpired:
        os.unlink(rss_file.name)
        raise BenchFailure(f"{shlex.join(command)} did not finish in {COMMAND_TIMEOUT} s")
    seconds = time.perf_counter() - start
    with open(rss_file.name) as f:
        rss_text = f.read().strip().splitlines()
    os.unlink(rss_file.name)
    if result.returncode != 0:
        text = result.stderr.decode(errors="replace").strip()
        # A sanitizer report starts with its ERROR line; anything else ends with its cause.
        marker = text.find("ERROR: ")
        detail = text[marker:marker + 2000] if marker >= 0 else text[-600:]
        raise BenchFailure(f"{shlex.join(command)} failed ({result.returncode}): {detail}")
    out = result.stdout.decode(errors="replace") if result.stdout is not None else ""
    rss, user, system = rss_text[-1].split()
    return seconds, int(rss), out, float(user) + float(system)


def key_values(text):
    return dict(line.split("=", 1) for line in text.splitlines() if "=" in line)


# ---------------------------------------------------------------- the contenders

class Tools:
    def __init__(self, build_dir, port):
        self.port = port
        self.orvanta = self.find(build_dir, "orvanta-ftp")
        self.manyfiles = self.find(build_dir, "manyfilesbench")
        self.folders = self.find(build_dir, "folderbench")
        self.window = self.find(build_dir, "windowbench")
        self.parallel = self.find(build_dir, "parallelbench")
        self.parser = self.find(build_dir, "listingparserbench")
        self.sorter = self.find(build_dir, "entrysorterbench")
        self.roundtrips = self.find(build_dir, "roundtripbench")
        for tool in ("curl", "lftp", "socat"):
            if not shutil.which(tool):
                raise BenchFailure(f"{tool} is missing: run make deps")

    @staticmethod
    def find(build_dir, name):
        for folder, _, files in os.walk(build_dir):
            if name in files and os.access(os.path.join(folder, name), os.X_OK):
                return os.path.join(folder, name)
        raise BenchFailure(f"{name} is not built in {build_dir}")

    def url(self, path):
        return f"ftp://127.0.0.1:{self.port}{path}"

    def lftp(self, commands):
        opening = (f"set ftp:ssl-allow no; set net:max-retries 1; set cmd:fail-exit yes; "
                   f"open -u {USER},{PASSWORD} -p {self.port} 127.0.0.1; ")
        return ["lftp", "-c", opening + commands]

    def orvanta_ftp(self, *words):
        return [self.orvanta, "--port", str(self.port), "--user", USER, "--password-stdin",
                "127.0.0.1", *words]


def transfer_commands(tools, direction, remote, local):
    """The command of each contender for one transfer, and the stdin it reads."""
    password = (PASSWORD + "\n").encode()
    if direction == "download":
        return {
            "Orvanta": (tools.orvanta_ftp("get", remote, local), password),
            "curl": (["curl", "-sS", "--fail", "-u", f"{USER}:{PASSWORD}", "-o", local,
                      tools.url(remote)], None),
            "lftp": (tools.lftp(f"get {remote} -o {local}"), None),
        }
    return {
        "Orvanta": (tools.orvanta_ftp("put", local, remote), password),
        "curl": (["curl", "-sS", "--fail", "-u", f"{USER}:{PASSWORD}", "-T", local,
                  tools.url(remote)], None),
        "lftp": (tools.lftp(f"put {local} -o {remote}"), None),
    }


def make_certificate(work):
    """A server certificate for 127.0.0.1, its key, and its SHA-256 fingerprint."""
    cert, key = os.path.join(work, "tls-cert.pem"), os.path.join(work, "tls-key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:P-256", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                    "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert],
                   check=True, capture_output=True)
    fingerprint = subprocess.run(["openssl", "x509", "-in", cert, "-noout", "-fingerprint",
                                  "-sha256"], check=True, capture_output=True, text=True)
    return cert, key, fingerprint.stdout.strip().split("=", 1)[1]


def tls_transfer_commands(tools, direction, remote, local):
    """Orvanta and curl over TLS against the TLS server, each trusting its certificate."""
    password = (PASSWORD + "\n").encode()
    orvanta = [tools.orvanta, "--port", str(tools.tls_port), "--user", USER, "--password-stdin",
               "--tls", "--pin", tools.tls_fingerprint, "127.0.0.1"]
    curl = ["curl", "-sS", "--fail", "--ssl-reqd", "--cacert", tools.tls_certificate,
            "-u", f"{USER}:{PASSWORD}"]
    url = f"ftp://127.0.0.1:{tools.tls_port}{remote}"
    if direction == "download":
        return {"Orvanta": (orvanta + ["get", remote, local], password),
                "curl": (curl + ["-o", local, url], None)}
    # Over TLS 1.3 vsftpd refuses a good share of curl's uploads with 426 (most likely the
    # session ticket vsftpd sends on the data connection, which an upload never reads, so
    # curl's close resets it); over TLS 1.2 none were refused.
    return {"Orvanta": (orvanta + ["put", local, remote], password),
            "curl": (curl + ["--tls-max", "1.2", "-T", local, url], None)}


LOOPBACK = {"loopback (socat, 64 KiB)": 65536, "loopback (socat, 1 MiB)": 2**20}


def socat_copy(source, destination, buffer):
    """A plain TCP copy from a file to a file with no protocol, buffer bytes at a time."""
    port = free_port()
    rss_file = tempfile.NamedTemporaryFile(prefix="rss-", delete=False)
    rss_file.close()
    receiver = subprocess.Popen(
        ["/usr/bin/time", "-f", "%M %U %S", "-o", rss_file.name, "socat", "-u", "-b", str(buffer),
         f"TCP-LISTEN:{port},bind=127.0.0.1,reuseaddr", f"OPEN:{destination},creat,trunc"],
        stderr=subprocess.PIPE)
    end = time.monotonic() + 10
    while not is_listening(port):
        if time.monotonic() > end or receiver.poll() is not None:
            receiver.kill()
            raise BenchFailure("socat never listened")
        time.sleep(0.005)
    start = time.perf_counter()
    sender = subprocess.run(["socat", "-u", "-b", str(buffer), f"OPEN:{source},rdonly",
                             f"TCP:127.0.0.1:{port}"], capture_output=True,
                            timeout=COMMAND_TIMEOUT)
    receiver.wait(timeout=COMMAND_TIMEOUT)
    seconds = time.perf_counter() - start
    if sender.returncode != 0 or receiver.returncode != 0:
        raise BenchFailure("socat copy failed: " + sender.stderr.decode(errors="replace"))
    with open(rss_file.name) as f:
        rss, user, system = f.read().strip().splitlines()[-1].split()
    os.unlink(rss_file.name)
    return seconds, int(rss), float(user) + float(system)


def same_content(a, b):
    return subprocess.run(["cmp", "-s", a, b]).returncode == 0


def rotated(names, run):
    shift = run % len(names)
    return names[shift:] + names[:shift]


# ---------------------------------------------------------------- the measurements

def setup_files(args, root, local):
    os.makedirs(local, exist_ok=True)
    size = args.size_mib * 2**20
    rng = random.Random(6)
    chunk = os.urandom(8 * 2**20)
    for name, length in (("big.bin", size), ("quarter.bin", size // 4)):
        with open(os.path.join(root, name), "wb") as f:
            written = 0
            while written < length:
                piece = chunk[: min(len(chunk), length - written)]
                f.write(piece)
                written += len(piece)
    with open(os.path.join(root, "limit.bin"), "wb") as f:
        f.write(os.urandom(limit_seconds(args) * limit_rate(args)))
    small = os.path.join(root, "small")
    os.makedirs(small)
    for i in range(args.small_files):
        with open(os.path.join(small, f"{i:05d}.bin"), "wb") as f:
            f.write(rng.randbytes(args.small_size))
    # A tree of small files spread over folders, nested a few levels deep.
    tree = os.path.join(root, "tree")
    folders = [tree]
    for i in range(1, args.tree_folders):
        parent = folders[(i - 1) // 3]
        folders.append(os.path.join(parent, f"folder {i:02d}"))
    for folder in folders:
        os.makedirs(folder, exist_ok=True)
    for i in range(args.tree_files):
        with open(os.path.join(folders[i % len(folders)], f"file-{i:05d}.bin"), "wb") as f:
            f.write(rng.randbytes(args.small_size))
    # A big directory as servers hold them: mostly files with sizes and mixed dates
    # (recent ones shown with a time, older ones with a year), some directories.
    listing = os.path.join(root, "list")
    os.makedirs(listing)
    now = time.time()
    for i in range(args.entries):
        path = os.path.join(listing, f"entry-{i:06d}-{rng.choice(['report', 'IMG', 'data', 'backup'])}"
                                     f"{rng.choice(['.txt', '.jpg', '.tar.gz', ''])}")
        if i % 20 == 0:
            os.mkdir(path)
        else:
            with open(path, "wb") as f:
                f.truncate(rng.randrange(0, 50 * 2**20))
        age = rng.choice([rng.randrange(0, 150 * 86400), rng.randrange(200 * 86400, 3000 * 86400)])
        os.utime(path, (now - age, now - age))


def limit_rate(args):
    """Bytes a second of the speed-limit measurement: orvanta-ftp's --limit-rate 10M."""
    return 2**20 if args.smoke else 10 * 2**20


def limit_seconds(args):
    return 1 if args.smoke else 10


def measure_rate_limit(args, tools, root, local, results):
    """orvanta-ftp get and put of a file that takes limit_seconds at --limit-rate, on
    loopback: the rate held from start to end of the process."""
    rate = limit_rate(args)
    source = os.path.join(root, "limit.bin")
    size = os.path.getsize(source)
    for run in range(min(args.runs, 3)):
        for direction in rotated(["download", "upload"], run):
            target = os.path.join(local, "limit.bin") if direction == "download" \
                else os.path.join(root, "limit-up.bin")
            command = (["get", "/limit.bin", target] if direction == "download"
                       else ["put", source, "/limit-up.bin"])
            seconds, _, _, _ = timed(
                [tools.orvanta, "--port", str(tools.port), "--user", USER, "--password-stdin",
                 "--limit-rate", f"{rate // 2**20}M", "127.0.0.1", *command],
                stdin=(PASSWORD + "\n").encode())
            if os.path.getsize(target) != size:
                raise BenchFailure(f"the limited {direction} has {os.path.getsize(target)} bytes")
            os.unlink(target)
            results.setdefault(direction, []).append(size / seconds)


# A run of these contenders that fails is counted and run again, at most this often per run.
RETRIES = 3


def measure_transfers(args, tools, root, local, results, size_label, runs,
                      commands_for=transfer_commands, loopback=LOOPBACK, may_fail=()):
    """may_fail names contenders whose failed runs are counted and retried instead of ending
    the benchmark (curl's FTPS uploads are now and then refused by the server with 426)."""
    size = os.path.getsize(os.path.join(root, size_label))
    download_to = os.path.join(local, "download.bin")
    upload_to = os.path.join(root, "upload.bin")
    for direction in ("download", "upload"):
        source = os.path.join(root, size_label)
        commands = commands_for(
            tools, direction,
            "/" + size_label if direction == "download" else "/upload.bin",
            download_to if direction == "download" else source)
        names = list(commands) + list(loopback)
        for run in range(runs):
            for name in rotated(names, run):
                target = download_to if direction == "download" else upload_to
                if name in LOOPBACK:
                    seconds, rss, cpu = socat_copy(source, target, LOOPBACK[name])
                else:
                    command, stdin = commands[name]
                    for attempt in range(RETRIES + 1):
                        try:
                            seconds, rss, _, cpu = timed(command, stdin=stdin)
                            break
                        except BenchFailure:
                            if name not in may_fail or attempt == RETRIES:
                                raise
                            failures = results.setdefault(("failures", direction, name), [])
                            failures.append(size_label)
                if os.path.getsize(target) != size:
                    raise BenchFailure(f"{name} {direction}: {os.path.getsize(target)} bytes "
                                       f"arrived, {size} expected")
                if run == 0 and not same_content(source, target):
                    raise BenchFailure(f"{name} {direction}: the copy differs")
                os.unlink(target)
                entry = results.setdefault((direction, size_label, name),
                                           {"mbps": [], "rss": [], "cpu": []})
                entry["mbps"].append(size / MB / seconds)
                entry["rss"].append(rss / 1000)
                entry["cpu"].append(cpu)


def measure_many_files(args, tools, root, local, results):
    into = os.path.join(local, "small")
    count = args.small_files
    names = [f"{i:05d}.bin" for i in range(count)]
    config = os.path.join(local, "curl-small.cfg")
    with open(config, "w") as f:
        for name in names:
            f.write(f'url = "{tools.url("/small/" + name)}"\noutput = "{into}/{name}"\n')
    lftp_script = "; ".join(f"get /small/{name} -o {into}/{name}" for name in names)
    commands = {
        "Orvanta": [tools.manyfiles, "127.0.0.1", str(tools.port), USER, PASSWORD, "/small",
                    str(count), into],
        "curl": ["curl", "-sS", "--fail", "-u", f"{USER}:{PASSWORD}", "-K", config],
        "lftp": tools.lftp(lftp_script),
    }
    for run in range(args.runs):
        for name in rotated(list(commands), run):
            os.makedirs(into)
            seconds, _, _, cpu = timed(commands[name])
            arrived = os.listdir(into)
            if len(arrived) != count or any(
                    os.path.getsize(os.path.join(into, n)) != args.small_size for n in arrived):
                raise BenchFailure(f"{name}: {len(arrived)} of {count} small files arrived whole")
            shutil.rmtree(into)
            results.setdefault(name, []).append(seconds)
            results.setdefault(name + " cpu", []).append(cpu)


def tree_shape(root):
    """Every folder and file below root with the file sizes, for comparing two copies."""
    shape = set()
    for folder, folders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        shape.update((os.path.join(relative, name), -1) for name in folders)
        shape.update((os.path.join(relative, name), os.path.getsize(os.path.join(folder, name)))
                     for name in files)
    return shape


def measure_folder_tree(args, tools, root, local, results):
    """The tree downloaded and uploaded whole: Orvanta's folder batch against lftp's mirror,
    and against the same files queued one by one without a batch (the single-file path).
    The uploads read the server's own copy of the tree, on the same tmpfs. Besides the
    process's wall time, each Orvanta run reports its own time from the first request to the
    last file (the single-file path walks the tree and makes its folders before that)."""
    source = os.path.join(root, "tree")
    expected = tree_shape(source)
    into = os.path.join(local, "mirror")
    uploaded = os.path.join(root, "uploaded")

    def orvanta(mode, direction):
        if direction == "download":
            return [tools.folders, mode, "127.0.0.1", str(tools.port), USER, PASSWORD, "/",
                    "tree", into]
        return [tools.folders, mode, "127.0.0.1", str(tools.port), USER, PASSWORD,
                "/uploaded", "tree", root]

    commands = {
        ("download", "Orvanta"): orvanta("download", "download"),
        ("download", "single files"): orvanta("queue-download", "download"),
        ("download", "lftp"): tools.lftp(f"mirror /tree {shlex.quote(into + '/tree')}"),
        ("upload", "Orvanta"): orvanta("upload", "upload"),
        ("upload", "single files"): orvanta("queue-upload", "upload"),
        ("upload", "lftp"): tools.lftp(f"mirror -R {shlex.quote(source)} /uploaded/tree"),
    }
    for direction in ("download", "upload"):
        target = into if direction == "download" else uploaded
        for run in range(args.runs):
            for name in rotated(["Orvanta", "single files", "lftp"], run):
                os.makedirs(target)
                seconds, _, out, cpu = timed(commands[(direction, name)])
                if tree_shape(os.path.join(target, "tree")) != expected:
                    raise BenchFailure(f"{name} {direction}: the tree arrived different")
                shutil.rmtree(target)
                results.setdefault((direction, name), []).append(seconds)
                results.setdefault((direction, name, "cpu"), []).append(cpu)
                if name != "lftp":
                    inside = key_values(out)
                    if int(inside.get("files", -1)) != args.tree_files:
                        raise BenchFailure(f"{name} {direction}: {inside.get('files')} files "
                                           f"of {args.tree_files} reported")
                    results.setdefault((direction, name, "inside"), []).append(
                        float(inside["seconds"]))


# Runs of each contender through the relay: a file at a time takes a minute per direction.
RELAYED_TREE_RUNS = 3


def measure_relayed_tree(args, tools, server_port, root, local, results):
    """The tree downloaded and uploaded whole through the relay's 20 ms round trip:
    orvanta-ftp get -r / put -r with 4 files at once and with 1, against lftp's mirror and
    mirror -R with 4 at once, alternated run by run."""
    relay = Relay(server_port)
    try:
        source = os.path.join(root, "tree")
        expected = tree_shape(source)
        into = os.path.join(local, "relayed")
        uploaded = os.path.join(root, "uploaded")
        password = (PASSWORD + "\n").encode()

        def orvanta(parallel, *command):
            return ([tools.orvanta, "--port", str(relay.port), "--user", USER,
                     "--password-stdin", "--parallel", str(parallel), "127.0.0.1", *command],
                    password)

        def lftp(command):
            return (["lftp", "-c", f"set ftp:ssl-allow no; set net:max-retries 1; "
                     f"set cmd:fail-exit yes; open -u {USER},{PASSWORD} -p {relay.port} "
                     f"127.0.0.1; {command}"], None)

        commands = {
            ("download", "Orvanta, 4 at once"): orvanta(4, "get", "-r", "/tree", into + "/tree"),
            ("download", "Orvanta, 1 at a time"):
                orvanta(1, "get", "-r", "/tree", into + "/tree"),
            ("download", "lftp mirror --parallel=4"):
                lftp(f"mirror --parallel=4 /tree {shlex.quote(into + '/tree')}"),
            ("upload", "Orvanta, 4 at once"): orvanta(4, "put", "-r", source, "/uploaded/tree"),
            ("upload", "Orvanta, 1 at a time"):
                orvanta(1, "put", "-r", source, "/uploaded/tree"),
            ("upload", "lftp mirror -R --parallel=4"):
                lftp(f"mirror -R --parallel=4 {shlex.quote(source)} /uploaded/tree"),
        }
        for direction in ("download", "upload"):
            target = into if direction == "download" else uploaded
            names = [name for (way, name) in commands if way == direction]
            for run in range(min(args.runs, RELAYED_TREE_RUNS)):
                for name in rotated(names, run):
                    # A file at a time pays every round trip of every file: its one run of
                    # a minute varies little, and more would make the bench much longer.
                    if run > 0 and name == "Orvanta, 1 at a time":
                        continue
                    os.makedirs(target)
                    command, stdin = commands[(direction, name)]
                    seconds, _, _, cpu = timed(command, stdin=stdin)
                    if tree_shape(os.path.join(target, "tree")) != expected:
                        raise BenchFailure(f"{name} {direction} through the relay: the tree "
                                           "arrived different")
                    shutil.rmtree(target)
                    results.setdefault((direction, name), []).append(seconds)
                    results.setdefault((direction, name, "cpu"), []).append(cpu)
    finally:
        relay.stop()


def measure_listing(args, tools, local, results):
    out = os.path.join(local, "listing.txt")
    commands = {
        "Orvanta": (tools.orvanta_ftp("ls", "/list"), (PASSWORD + "\n").encode()),
        "curl": (["curl", "-sS", "--fail", "-u", f"{USER}:{PASSWORD}", tools.url("/list/")], None),
        "lftp": (tools.lftp("ls /list"), None),
    }
    for run in range(args.runs):
        for name in rotated(list(commands), run):
            command, stdin = commands[name]
            with open(out, "wb") as f:
                seconds, _, _, _ = timed(command, stdin=stdin, stdout=f)
            with open(out, "rb") as f:
                lines = sum(1 for _ in f)
            if lines < args.entries:
                raise BenchFailure(f"{name} listed {lines} of {args.entries} entries")
            os.unlink(out)
            results.setdefault(name, []).append(seconds)


LISTING_SERVER = os.path.join(HERE, "listingserver.py")
# The byte cap of a listing (256 MiB) less a margin, in the 14-byte DOS lines of the server.
DOS_LINES_UNDER_THE_CAP = (256 * 2**20 - 2**20) // 14


def listing_memory_cases(args):
    """(label, form, entries, peak RSS target in MB) of each listing-memory measurement."""
    if args.smoke:
        return [("Unix entries", "unix", 2000, 120), ("tiny DOS entries", "dos", 5000, 1024)]
    return [("Unix entries", "unix", 1_000_000, 120),
            ("tiny DOS entries (the byte cap)", "dos", DOS_LINES_UNDER_THE_CAP, 2**30 / MB)]


def measure_listing_memory(args, tools, results):
    """Peak RSS of `orvanta-ftp ls` over listings made up by bench/listingserver.py."""
    for label, form, count, target in listing_memory_cases(args):
        server = subprocess.Popen([sys.executable, LISTING_SERVER, "0", form, str(count)],
                                  stdout=subprocess.PIPE)
        try:
            ready = server.stdout.readline().split()
            if len(ready) != 2 or ready[0] != b"ready":
                raise BenchFailure("the listing server did not start")
            port = int(ready[1])
            command = [tools.orvanta, "--port", str(port), "--user", USER, "--password-stdin",
                       "127.0.0.1", "ls"]
            for _ in range(args.runs):
                with tempfile.TemporaryFile() as out:
                    seconds, rss, _, _ = timed(command, stdin=(PASSWORD + "\n").encode(),
                                               stdout=out)
                    out.seek(0)
                    lines = sum(1 for _ in out)
                if lines != count:
                    raise BenchFailure(f"orvanta-ftp ls printed {lines} of {count} {label}")
                entry = results.setdefault(label, {"count": count, "target": target,
                                                   "rss": [], "seconds": []})
                entry["rss"].append(rss / 1000)
                entry["seconds"].append(seconds)
        finally:
            server.kill()
            server.wait()


def measure_parser(args, tools):
    command = [tools.parser, "--benchmark_counters_tabular=true"]
    if args.smoke:
        command += ["--lines=1000", "--benchmark_min_time=0.001"]
    else:
        command += [f"--benchmark_repetitions={args.runs}", "--benchmark_report_aggregates_only=true"]
    result = subprocess.run(command, capture_output=True, env=dict(os.environ, TZ="UTC"))
    if result.returncode != 0:
        raise BenchFailure("listingparserbench failed: " + result.stderr.decode(errors="replace"))
    table = result.stdout.decode(errors="replace").strip()
    if "unixRealisticDates" not in table:
        raise BenchFailure("listingparserbench printed no table")
    # Unix and MLSD listings of a million lines, streamed as they arrive: one process each,
    # so that each peak resident size is that benchmark's own.
    for case in ("unixStreamed", "machineStreamed"):
        streamed = subprocess.run(
            [arg for arg in command if not arg.startswith("--lines=")]
            + ["--lines=1000" if args.smoke else "--lines=1000000", f"--benchmark_filter=^{case}$"],
            capture_output=True, env=dict(os.environ, TZ="UTC"))
        if streamed.returncode != 0 or case not in streamed.stdout.decode(errors="replace"):
            raise BenchFailure("listingparserbench failed: " + streamed.stderr.decode(errors="replace"))
        table += "\n\n" + streamed.stdout.decode(errors="replace").strip()
    return table


def round_trip_lines(args, tools):
    """The commands a small file costs, each a round trip, from bench/roundtripbench.cpp."""
    files = 3 if args.smoke else 50
    result = subprocess.run([tools.roundtrips, "commands", str(files)], capture_output=True,
                            timeout=COMMAND_TIMEOUT)
    if result.returncode != 0:
        raise BenchFailure("roundtripbench failed: " + result.stderr.decode(errors="replace"))
    lines = ["", "## Commands a small file costs", "",
             f"`roundtripbench commands {files}`: a folder of {files} files of 4 KiB downloaded "
             "and uploaded as folder batches through the transfer queue (pyftpdlib, loopback); "
             "every command the engine sends is counted, less the logins, the walks and the "
             "goodbyes, and divided by the files. Each command is one round trip. `TYPE I` is "
             "sent once per connection, with the login. Before the walk's listing gave each "
             "download its size, a download cost 3 commands (SIZE, PASV, RETR) over FTP and "
             "over FTP with TLS alike; an upload 2 (PASV, STOR). Keeping the files' modification "
             "times (on unless turned off) adds MDTM after each download, whose listed time is "
             "only to the minute, and MFMT after each upload.", "",
             "| Transfer | commands a file | of which |", "|---|---:|---|"]
    for line in result.stdout.decode(errors="replace").splitlines():
        what, _, rest = line.partition(": ")
        count, _, breakdown = rest.partition(" commands a file ")
        lines.append(f"| {what} | {count} | {breakdown.strip('()')} |")
    relayed = 5 if args.smoke else 50
    result = subprocess.run([tools.roundtrips, "relay", str(relayed), RELAY], capture_output=True,
                            timeout=COMMAND_TIMEOUT)
    if result.returncode != 0:
        raise BenchFailure("roundtripbench relay failed: " + result.stderr.decode(errors="replace"))
    lines += ["", f"`roundtripbench relay {relayed} bench/delayrelay.py`: the same over FTP "
              "(pyftpdlib) and SFTP (the tests' sshd), one file at a time through the 20 ms "
              "relay, timed from one file done to the next (the queue's own step between two "
              "files included); SFTP's requests are counted by time, since several go at once. "
              "Before the listing's size spared SFTP downloads their STAT and the reads "
              "stopped at the known end, an SFTP download cost 5.3 to 5.5 round trips here "
              "(STAT, OPEN, READ answered in two rounds, CLOSE), an upload 3.2.", "",
              "| Transfer | ms a file | round trips |", "|---|---:|---:|"]
    for line in result.stdout.decode(errors="replace").splitlines():
        what, _, rest = line.partition(": ")
        milliseconds, _, trips = rest.partition(" ms a file, ")
        lines.append(f"| {what} | {milliseconds} | {trips.split()[0]} |")
    return lines


def measure_sorting(args, tools):
    command = [tools.sorter]
    if args.smoke:
        command += ["--entries=1000", "--benchmark_min_time=0.001"]
    else:
        command += [f"--benchmark_repetitions={args.runs}", "--benchmark_report_aggregates_only=true"]
    result = subprocess.run(command, capture_output=True)
    if result.returncode != 0:
        raise BenchFailure("entrysorterbench failed: " + result.stderr.decode(errors="replace"))
    table = result.stdout.decode(errors="replace").strip()
    if "byName" not in table:
        raise BenchFailure("entrysorterbench printed no table")
    return table


def sorting_milliseconds(table):
    """Wall time of each sorting case from the benchmark's table (the median row when there
    are repetitions), in milliseconds."""
    times = {}
    for line in table.splitlines():
        words = line.split()
        if len(words) < 3 or words[2] != "ms" or words[0].endswith(("_mean", "_stddev", "_cv")):
            continue
        times[words[0].removesuffix("_median")] = float(words[1])
    return times


def measure_relay_round_trip(args, port, results):
    """The relay's own check: NOOPs answered through it take twice its delay, no more."""
    relay = Relay(port)
    try:
        times = relay_round_trips(relay.port, 5 if args.smoke else 50)
        results["round_trip_ms"] = [t * 1000 for t in times]
    finally:
        relay.stop()


def measure_parallel(args, tools, local, results):
    """A download through TransferManager alone, then again while SessionManager lists a
    folder over and over on its own connection."""
    target = os.path.join(local, "parallel-download.bin")
    for run in range(args.runs):
        _, _, out, _ = timed([tools.parallel, "127.0.0.1", str(tools.port), USER, PASSWORD,
                              "/big.bin", target, "/small"])
        values = key_values(out)
        if int(values["bytes"]) != args.size_mib * 2**20:
            raise BenchFailure(f"the parallel download has {values['bytes']} bytes")
        os.unlink(target)
        for key in ("mbps_alone", "mbps_listing", "list_max_ms", "list_median_ms"):
            results.setdefault(key, []).append(float(values[key]))
        results.setdefault("listings", []).append(int(values["listings"]))


def window_env(work):
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    return dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=home,
                XDG_DATA_HOME=os.path.join(home, "data"),
                XDG_CONFIG_HOME=os.path.join(home, "config"))


def measure_window(args, tools, work, local, results):
    env = window_env(work)
    target = os.path.join(local, "window-download.bin")
    size = args.size_mib * 2**20
    for run in range(args.runs):
        _, _, out, _ = timed([tools.window, "paint", "127.0.0.1", str(tools.port), USER, PASSWORD,
                           "/list", str(args.entries)], env=env)
        values = key_values(out)
        if int(values["rows"]) < args.entries:
            raise BenchFailure(f"the file list shows {values['rows']} rows")
        results.setdefault("paint_ms", []).append(float(values["paint_ms"]))
        results.setdefault("model_ms", []).append(float(values["model_ms"]))

        _, rss, out, _ = timed([tools.window, "timer", "127.0.0.1", str(tools.port), USER, PASSWORD,
                             "/big.bin", target], env=env)
        values = key_values(out)
        if int(values["bytes"]) != size:
            raise BenchFailure(f"the window's download has {values['bytes']} bytes")
        os.unlink(target)
        for key in ("late_max_ms", "late_p99_ms", "mbps"):
            results.setdefault(key, []).append(float(values[key]))
        results.setdefault("reports", []).append(int(values["reports"]))
        results.setdefault("rss", []).append(rss / 1000)


# ---------------------------------------------------------------- the report

def summary(values, digits=1):
    return (f"{statistics.median(values):.{digits}f}", f"{min(values):.{digits}f}",
            f"{max(values):.{digits}f}")


def ratio(a, b):
    return f"{a / b:.2f}" if b else "n/a"


def machine_line():
    cpu = platform.processor() or "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return f"{cpu}, {os.cpu_count()} logical CPUs, Linux {platform.release()}"


def parser_rates(table):
    """Lines per second of each parser case from the benchmark's table (the median row
    when there are repetitions)."""
    rates = {}
    for line in table.splitlines():
        words = line.split()
        rate = next((word for word in words[1:] if word.endswith("/s")), None)
        if not words or rate is None:
            continue
        name = words[0]
        if name.endswith(("_mean", "_stddev", "_cv")):
            continue
        name = name.removesuffix("_median")
        number = rate[:-2]
        scale = {"k": 1e3, "M": 1e6, "G": 1e9}.get(number[-1:], 1)
        rates[name] = float(number.rstrip("kMG")) * scale
    return rates


def write_report(args, command, notes, transfers, tls, many, tree, listing, memory, parser,
                 sorting, window, parallel, relayed, path):
    size_label = f"{args.size_mib} MiB"
    quarter_label = f"{args.size_mib // 4} MiB"
    med = statistics.median
    contenders = ("Orvanta", "curl", "lftp")
    lines = ["# Performance", ""]
    if args.smoke:
        lines += ["Smoke run (tiny sizes, one run): these numbers are not measurements.", ""]
    lines += [
        f"Measured {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC on "
        f"{machine_line()}; {args.runs} runs of each contender, alternated run by run.",
        "", "Command (`make bench` runs it with the build directory and this file):", "",
        "    " + command, "", *notes, "",
        "Every figure is a median over the runs with the minimum and maximum beside it; "
        "ratios are ratios of medians. Absolute numbers on a shared machine are noisy, "
        "the ratios less so. MB is 10^6 bytes; CPU is user plus kernel time of the client "
        "process.", "",
        f"## Transfers of {size_label} over loopback (vsftpd, files on tmpfs)", "",
        "Each contender is one process that logs in, transfers and quits; downloads are "
        "written to the same tmpfs. The loopback limit is a plain TCP copy from a file to a "
        "file by socat, with no protocol at all, once with 64 KiB buffers (the engine's read "
        "size) and once with 1 MiB buffers; the share is taken of the faster of the two.", "",
        f"| Direction | Contender | MB/s median | min | max | Orvanta ÷ it | share of loopback "
        f"| CPU s | peak RSS MB ({size_label}) | peak RSS MB ({quarter_label}) |",
        "|---|---|---:|---:|---:|---:|---:|---:|---:|---:|",
    ]
    verdicts = []
    for direction in ("download", "upload"):
        row = lambda name, key="mbps", label="big.bin": med(transfers[(direction, label, name)][key])
        orvanta = row("Orvanta")
        limit = max(row(name) for name in LOOPBACK)
        for name in contenders + tuple(LOOPBACK):
            entry = transfers[(direction, "big.bin", name)]
            mbps = med(entry["mbps"])
            lines.append(f"| {direction} | {name} | {' | '.join(summary(entry['mbps']))} | "
                         f"{ratio(orvanta, mbps)} | {mbps / limit:.0%} | "
                         f"{med(entry['cpu']):.2f} | {med(entry['rss']):.1f} | "
                         f"{row(name, 'rss', 'quarter.bin'):.1f} |")
        verdicts += [
            (f"{direction}: at least curl's throughput", f"{orvanta / row('curl'):.2f} × curl",
             orvanta >= row("curl")),
            (f"{direction}: within 80 % of the loopback limit", f"{orvanta / limit:.0%}",
             orvanta >= 0.8 * limit),
            (f"{direction}: within 80 % of the plain copy at the engine's 64 KiB",
             f"{orvanta / row('loopback (socat, 64 KiB)'):.0%}",
             orvanta >= 0.8 * row("loopback (socat, 64 KiB)")),
            (f"{direction}: peak RSS under 50 MB, not growing with the size",
             f"{row('Orvanta', 'rss'):.1f} MB at {size_label}, "
             f"{row('Orvanta', 'rss', 'quarter.bin'):.1f} MB at {quarter_label}",
             row("Orvanta", "rss") < 50
             and row("Orvanta", "rss") <= row("Orvanta", "rss", "quarter.bin") * 1.1 + 1),
        ]
    lines += ["", f"## Transfers of {size_label} over TLS (vsftpd, files on tmpfs)", "",
              "The same files against a second vsftpd that requires TLS for the login and the "
              "data and makes every data connection resume the control connection's session "
              "(`require_ssl_reuse=YES`), with a certificate made for the run. Orvanta: "
              "`orvanta-ftp --tls --pin` with the certificate's fingerprint; curl: "
              "`curl --ssl-reqd --cacert` with the certificate; both verify it. curl uploads with "
              "`--tls-max 1.2`: over TLS 1.3 vsftpd answers many of its uploads with 426. A "
              "curl run that fails is still counted and run again; Orvanta's runs may not "
              "fail.", "",
              f"| Direction | Contender | MB/s median | min | max | Orvanta ÷ it | CPU s "
              f"| peak RSS MB ({size_label}) | peak RSS MB ({quarter_label}) |",
              "|---|---|---:|---:|---:|---:|---:|---:|---:|"]
    for direction in ("download", "upload"):
        failed = len(tls.get(("failures", direction, "curl"), []))
        if failed:
            lines.append(f"| {direction} | curl: runs failed and run again | {failed} | | | | | | |")
        cell = lambda name, key="mbps", label="big.bin": med(tls[(direction, label, name)][key])
        plain = lambda key="rss", label="big.bin": med(transfers[(direction, label, "Orvanta")][key])
        orvanta = cell("Orvanta")
        for name in ("Orvanta", "curl"):
            entry = tls[(direction, "big.bin", name)]
            lines.append(f"| {direction} | {name} | {' | '.join(summary(entry['mbps']))} | "
                         f"{ratio(orvanta, med(entry['mbps']))} | {med(entry['cpu']):.2f} | "
                         f"{med(entry['rss']):.1f} | {cell(name, 'rss', 'quarter.bin'):.1f} |")
        verdicts += [
            (f"TLS {direction}: at least curl's throughput", f"{orvanta / cell('curl'):.2f} × curl",
             orvanta >= cell("curl")),
            (f"TLS {direction}: peak RSS as for plain transfers, not growing with the size",
             f"{cell('Orvanta', 'rss'):.1f} MB over TLS, {plain():.1f} MB plain at {size_label}; "
             f"{cell('Orvanta', 'rss', 'quarter.bin'):.1f} MB over TLS at {quarter_label}",
             cell("Orvanta", "rss") < 50
             and cell("Orvanta", "rss") <= plain() * 1.1 + 5
             and cell("Orvanta", "rss") <= cell("Orvanta", "rss", "quarter.bin") * 1.1 + 1),
        ]
    lines += ["", f"## {args.small_files} files of {args.small_size // 1024} KiB, one after "
              "another through one client", "",
              "Orvanta: one FTPClient, one download call per file (bench/manyfilesbench.cpp); "
              "curl: one process with every URL in a config file (one connection); lftp: one "
              "process with one get per file. curl's wide spread comes from its once-a-second "
              "check: strace shows it waiting, now and then, on nothing but its own wakeup "
              "socket with a 1000 ms timeout after the server's EPSV reply; its minimum is "
              "its pace without those waits.", "",
              "| Contender | seconds median | min | max | files/s | it ÷ Orvanta (time) | CPU s |",
              "|---|---:|---:|---:|---:|---:|---:|"]
    for name in contenders:
        lines.append(f"| {name} | {' | '.join(summary(many[name], 3))} | "
                     f"{args.small_files / med(many[name]):.0f} | "
                     f"{ratio(med(many[name]), med(many['Orvanta']))} | "
                     f"{med(many[name + ' cpu']):.2f} |")
    verdicts.append(("many small files: at least as fast as curl",
                     f"{med(many['curl']) / med(many['Orvanta']):.2f} × curl's speed",
                     med(many["Orvanta"]) <= med(many["curl"])))
    lines += ["", f"## A tree of {args.tree_files} files of {args.small_size // 1024} KiB in "
              f"{args.tree_folders} folders, downloaded and uploaded whole", "",
              "Orvanta: one folder batch through the folder and transfer models, as the window "
              "runs it (bench/folderbench.cpp): the tree walked on a connection of its own, "
              "every file queued and run on the transfer connection; single files: the same "
              "files, each queued as a transfer of its own without a batch (as a "
              "multi-selection of files is), after the tree was walked and its folders made; "
              "lftp: `mirror` and `mirror -R` in one process. Times are of the whole process "
              "(the single files' include their walk).", "",
              "| Direction | Contender | seconds median | min | max | ms per file "
              "| it ÷ Orvanta (time) | CPU s |",
              "|---|---|---:|---:|---:|---:|---:|---:|"]
    for direction in ("download", "upload"):
        orvanta = med(tree[(direction, "Orvanta")])
        for name in ("Orvanta", "single files", "lftp"):
            seconds = tree[(direction, name)]
            lines.append(f"| {direction} | {name} | {' | '.join(summary(seconds, 3))} | "
                         f"{med(seconds) / args.tree_files * 1000:.2f} | "
                         f"{ratio(med(seconds), orvanta)} | "
                         f"{med(tree[(direction, name, 'cpu')]):.2f} |")
        verdicts.append((f"folder {direction}: at least as fast as lftp's "
                         f"{'mirror' if direction == 'download' else 'mirror -R'}",
                         f"{med(tree[(direction, 'lftp')]) / orvanta:.2f} × lftp's speed",
                         orvanta <= med(tree[(direction, "lftp")])))
    lines += ["", "Per file, as each Orvanta run times itself: from the first request (the "
              "batch's walk included) to the last file done, divided by the files.", "",
              "| Direction | folder batch ms per file | min | max | single files ms per file "
              "| min | max | batch ÷ single files |",
              "|---|---:|---:|---:|---:|---:|---:|---:|"]
    for direction in ("download", "upload"):
        per_file = {name: [s / args.tree_files * 1000
                           for s in tree[(direction, name, "inside")]]
                    for name in ("Orvanta", "single files")}
        batch, single = med(per_file["Orvanta"]), med(per_file["single files"])
        lines.append(f"| {direction} | {' | '.join(summary(per_file['Orvanta'], 3))} | "
                     f"{' | '.join(summary(per_file['single files'], 3))} | "
                     f"{ratio(batch, single)} |")
        verdicts.append((f"folder {direction}: no slower per file than the single-file path",
                         f"{batch:.3f} ms per file in the batch, {single:.3f} ms per file "
                         "queued one by one", batch <= single))
    lines += ["", f"## Listing a directory of {args.entries:,} entries, end to end", "",
              "From process start to the last line written to a file: `orvanta-ftp ls` parses "
              "every line into an entry and prints it with its local time; curl and lftp print "
              "the server's raw text.",
              "", "| Contender | seconds median | min | max | entries/s | it ÷ Orvanta (time) |",
              "|---|---:|---:|---:|---:|---:|"]
    for name in contenders:
        lines.append(f"| {name} | {' | '.join(summary(listing[name], 3))} | "
                     f"{args.entries / med(listing[name]):,.0f} | "
                     f"{ratio(med(listing[name]), med(listing['Orvanta']))} |")
    lines += ["", "## Memory of a listing, end to end", "",
              "`orvanta-ftp ls` over listings made up while they are sent by "
              "bench/listingserver.py (ordinary `ls -l` lines, and the shortest DOS lines the "
              "parser takes, as many as fit under the 256 MiB byte cap); entries are printed "
              "to a file as they are parsed.", "",
              "| Listing | entries | peak RSS MB median | min | max | seconds median |",
              "|---|---:|---:|---:|---:|---:|"]
    for label, entry in memory.items():
        lines.append(f"| {label} | {entry['count']:,} | {' | '.join(summary(entry['rss']))} | "
                     f"{med(entry['seconds']):.2f} |")
        verdicts.append((f"listing {entry['count']:,} {label}: peak RSS under "
                         f"{entry['target']:,.0f} MB", f"{med(entry['rss']):.1f} MB",
                         med(entry["rss"]) < entry["target"]))
    rates = parser_rates(parser)
    for case, floor in (("unixRealisticDates", 1_000_000), ("dosRealisticDates", 500_000)):
        if case in rates:
            verdicts.append((f"parser: {case} at least {floor:,} lines/s",
                             f"{rates[case]:,.0f} lines/s", rates[case] >= floor))
    if "machineStreamed" in rates and "unixStreamed" in rates:
        verdicts.append((f"parser: {1000 if args.smoke else 1000000:,} MLSD lines streamed at least "
                         "as fast as Unix lines", f"{rates['machineStreamed']:,.0f} against "
                         f"{rates['unixStreamed']:,.0f} lines/s",
                         rates["machineStreamed"] >= rates["unixStreamed"]))
    sorting_entries = 1000 if args.smoke else 100000
    times = sorting_milliseconds(sorting)
    if "byName" in times:
        verdicts.append((f"sorting {sorting_entries:,} entries by name under 100 ms",
                         f"{times['byName']:.1f} ms", times["byName"] < 100))
    lines += ["", "## The listing parser alone (bench/listingparserbench.cpp, Google Benchmark)",
              "", "```", parser, "```", "",
              f"## Sorting {sorting_entries:,} entries for the file list "
              "(bench/entrysorterbench.cpp, Google Benchmark)", "",
              "Folders first, then by the column; names in natural order (en_US collation, "
              "numeric). Each run starts from the server's order.", "",
              "```", sorting, "```", "",
              "## The window (offscreen platform, real models and widgets)", "",
              f"Paint: from a listing of {args.entries:,} entries arriving in SessionManager "
              "(its entriesChanged, after a small listing was shown) to the end of the first "
              "paint of the FileList's viewport after it, a fresh process per run; the list "
              "adapter's share is the time until it has taken the entries in. Timer: a 5 ms "
              "repeating timer on the main thread while TransferManager downloads "
              f"{size_label} at full speed with the transfer queue panel on screen; lateness "
              "is how much later than 5 ms after the previous tick each tick came.", "",
              "| Measure | median | min | max |", "|---|---:|---:|---:|",
              f"| listing painted after arrival (ms) | {' | '.join(summary(window['paint_ms']))} |",
              f"| of which the list adapter (ms) | {' | '.join(summary(window['model_ms']))} |",
              f"| timer lateness, maximum (ms) | {' | '.join(summary(window['late_max_ms']))} |",
              f"| timer lateness, 99th percentile (ms) | {' | '.join(summary(window['late_p99_ms']))} |",
              f"| download through TransferManager (MB/s) | {' | '.join(summary(window['mbps']))} |",
              f"| progress reports reaching the model | {' | '.join(summary(window['reports'], 0))} |",
              f"| peak RSS of that process (MB) | {' | '.join(summary(window['rss']))} |"]
    verdicts += [
        (f"{args.entries:,} entries painted within 300 ms of arriving",
         f"{med(window['paint_ms']):.0f} ms", med(window["paint_ms"]) <= 300),
        ("timer lateness under 50 ms during a full-speed download",
         f"max {med(window['late_max_ms']):.1f} ms, p99 {med(window['late_p99_ms']):.1f} ms",
         med(window["late_max_ms"]) < 50),
    ]
    loss = 1 - med(parallel["mbps_listing"]) / med(parallel["mbps_alone"])
    lines += ["", "## Browsing while a download runs (real models, vsftpd)", "",
              f"TransferManager downloads {size_label} on its own connection, once alone and "
              "once while SessionManager lists a folder of "
              f"{args.small_files:,} files on the main connection again and again (50 ms "
              "between listings). A listing's time is from the refresh to its entries in the "
              "model.", "",
              "| Measure | median | min | max |", "|---|---:|---:|---:|",
              f"| download alone (MB/s) | {' | '.join(summary(parallel['mbps_alone']))} |",
              f"| download while listing (MB/s) | {' | '.join(summary(parallel['mbps_listing']))} |",
              f"| slowest listing of a run (ms) | {' | '.join(summary(parallel['list_max_ms'], 2))} |",
              f"| median listing of a run (ms) | {' | '.join(summary(parallel['list_median_ms'], 2))} |",
              f"| listings during the download | {' | '.join(summary(parallel['listings'], 0))} |"]
    verdicts += [
        ("listing on the main connection during a full-speed download under 200 ms",
         f"slowest {med(parallel['list_max_ms']):.1f} ms", med(parallel["list_max_ms"]) < 200),
        ("the download loses under 10 % of its speed to the listings", f"{loss:.1%}",
         loss < 0.10),
    ]
    trips = relayed["round_trip_ms"]
    rtt = 2 * RELAY_DELAY_MS
    lines += ["", f"## Through a relay with a {rtt} ms round trip", "",
              f"bench/delayrelay.py sits between the client and vsftpd and delays every byte "
              f"by {RELAY_DELAY_MS} ms each way without limiting throughput; it rewrites the "
              "server's 227 and 229 replies so that the passive data connections go through "
              "it as well. Its own check: NOOPs answered through it after a login.", "",
              "| Measure | median | min | max |", "|---|---:|---:|---:|",
              f"| NOOP round trip (ms) | {' | '.join(summary(trips, 2))} |"]
    verdicts.append((f"the relay's round trip is {rtt} ms (within 2 ms)",
                     f"{med(trips):.2f} ms", abs(med(trips) - rtt) <= 2))
    tree_runs = len(relayed[("download", "Orvanta, 4 at once")])
    lines += ["", f"### The tree of {args.tree_files} files in {args.tree_folders} folders "
              f"through the {rtt} ms round trip", "",
              "`orvanta-ftp --parallel 4 get -r /tree` and `put -r` (one folder batch through "
              "the transfer queue, as the window runs it), the same with `--parallel 1`, and "
              "`lftp -e \"mirror --parallel=4\"` and `mirror -R --parallel=4`, each one process "
              f"from start to end, {tree_runs} runs each (`--parallel 1`: one), alternated. "
              "The relay delays bytes, not the TCP handshake, which the kernel answers at "
              "once: each new connection costs a round trip less than on a real network, for "
              "every contender alike.", "",
              "| Direction | Contender | seconds median | min | max | ms per file "
              "| it ÷ Orvanta with 4 (time) | CPU s |",
              "|---|---|---:|---:|---:|---:|---:|---:|"]
    for direction, peer in (("download", "lftp mirror --parallel=4"),
                            ("upload", "lftp mirror -R --parallel=4")):
        four = med(relayed[(direction, "Orvanta, 4 at once")])
        one = med(relayed[(direction, "Orvanta, 1 at a time")])
        for name in ("Orvanta, 4 at once", "Orvanta, 1 at a time", peer):
            seconds = relayed[(direction, name)]
            lines.append(f"| {direction} | {name} | {' | '.join(summary(seconds, 2))} | "
                         f"{med(seconds) / args.tree_files * 1000:.1f} | "
                         f"{ratio(med(seconds), four)} | "
                         f"{med(relayed[(direction, name, 'cpu')]):.2f} |")
        verdicts += [
            (f"{rtt} ms round trip, folder {direction} with 4 at once: at least as fast as "
             f"`{peer.removeprefix('lftp ')}`",
             f"{med(relayed[(direction, peer)]) / four:.2f} × lftp's speed",
             four <= med(relayed[(direction, peer)])),
            (f"{rtt} ms round trip, folder {direction}: 4 at once at least 3 times as fast "
             "as 1 at a time", f"{one / four:.2f} ×", one >= 3 * four),
        ]
    limited, rate = relayed["limit"], limit_rate(args)
    lines += ["", f"## A speed limit of {rate // 2**20} MiB/s", "",
              f"`orvanta-ftp --limit-rate {rate // 2**20}M get` and `put` of a file of "
              f"{limit_seconds(args)} s at that rate on loopback (vsftpd), from the process's "
              "start to its end; the engine's data loops take their bytes from the limit.", "",
              "| Direction | MiB/s median | min | max | median ÷ limit |",
              "|---|---:|---:|---:|---:|"]
    for direction in ("download", "upload"):
        speeds = [value / 2**20 for value in limited[direction]]
        lines.append(f"| {direction} | {' | '.join(summary(speeds, 2))} | "
                     f"{med(speeds) * 2**20 / rate:.3f} |")
        verdicts.append((f"{direction} limited to {rate // 2**20} MiB/s: held within 5 % over "
                         f"{limit_seconds(args)} s",
                         f"{med(speeds):.2f} MiB/s ({med(speeds) * 2**20 / rate - 1:+.1%})",
                         abs(med(speeds) * 2**20 / rate - 1) <= 0.05))
    lines += ["", "## Targets", "", "| Target | measured (medians) | met |", "|---|---|---|"]
    lines += [f"| {what} | {value} | {'yes' if met else 'no'} |" for what, value, met in verdicts]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    enter_private_namespace()
    args = parse_args()
    command = shlex.join(["bench/run.py"] + sys.argv[1:])
    settings = " ".join(f"{k}={os.environ[k]}" for k in ("BENCH_RUNS", "BENCH_SIZE_MIB")
                        if k in os.environ)
    command = f"{settings} {command}".strip()
    notes = []
    base, mounted = make_workspace(args, notes)
    server = None
    try:
        root = os.path.join(base, "root")
        local = os.path.join(base, "local")
        os.makedirs(root)
        step = lambda text: print(f"[bench] {text}", flush=True)
        step(f"setting up {args.size_mib} MiB, {args.small_files} small files, "
             f"{args.entries} entries in {base}")
        setup_files(args, root, local)
        server = Server(base, root)
        tools = Tools(args.build_dir, server.port)
        transfers, tls, many, tree, listing, memory, window, parallel, relayed = (
            {}, {}, {}, {}, {}, {}, {}, {}, {})
        if args.only_sftp:
            step("listing")
            measure_listing(args, tools, local, listing)
            step("SFTP, against OpenSSH's sftp")
            this = sys.modules[__name__]
            sftp = sftpbench.measure(this, args, base, root, local, tools)
            sftpbench.replace_section(args.out, sftpbench.report_lines(
                this, args, sftp, listing["Orvanta"]))
            step(f"results in {args.out}")
            return 0
        step("the relay's round trip")
        measure_relay_round_trip(args, server.port, relayed)
        step("transfers")
        measure_transfers(args, tools, root, local, transfers, "big.bin", args.runs)
        measure_transfers(args, tools, root, local, transfers, "quarter.bin", min(args.runs, 3))
        step("transfers over TLS")
        certificate, key, fingerprint = make_certificate(base)
        tls_server = Server(base, root, "vsftpd-tls", (certificate, key))
        try:
            tools.tls_port, tools.tls_certificate = tls_server.port, certificate
            tools.tls_fingerprint = fingerprint
            for label, runs in (("big.bin", args.runs), ("quarter.bin", min(args.runs, 3))):
                measure_transfers(args, tools, root, local, tls, label, runs,
                                  tls_transfer_commands, {}, may_fail=("curl",))
        finally:
            tls_server.stop()
        step("many small files")
        measure_many_files(args, tools, root, local, many)
        step("folder tree")
        measure_folder_tree(args, tools, root, local, tree)
        step("speed limit")
        measure_rate_limit(args, tools, root, local, relayed.setdefault("limit", {}))
        step("folder tree through the relay")
        measure_relayed_tree(args, tools, server.port, root, local, relayed)
        step("listing")
        measure_listing(args, tools, local, listing)
        step("listing memory")
        measure_listing_memory(args, tools, memory)
        step("parser")
        parser = measure_parser(args, tools)
        step("sorting")
        sorting = measure_sorting(args, tools)
        step("window")
        measure_window(args, tools, base, local, window)
        step("browsing during a download")
        measure_parallel(args, tools, local, parallel)
        step("SFTP, against OpenSSH's sftp")
        this = sys.modules[__name__]
        sftp = sftpbench.measure(this, args, base, root, local, tools)
        write_report(args, command, notes, transfers, tls, many, tree, listing, memory, parser,
                     sorting, window, parallel, relayed, args.out)
        with open(args.out, "a") as f:
            f.write("\n".join(sftpbench.report_lines(this, args, sftp, listing["Orvanta"])) + "\n")
        step("commands a small file costs")
        with open(args.out, "a") as f:
            f.write("\n".join(round_trip_lines(args, tools)) + "\n")
        step("synchronising a tree of which a few files changed, against lftp mirror")
        synced = syncbench.measure(this, args, base, root, server.port, tools.orvanta,
                                   min(args.runs, 3))
        with open(args.out, "a") as f:
            f.write("\n".join(syncbench.report_lines(this, args, synced)) + "\n")
        step(f"results in {args.out}")
    except BenchFailure as failure:
        print(f"[bench] failed: {failure}", file=sys.stderr)
        return 1
    finally:
        if server:
            server.stop()
        if mounted:
            subprocess.run(["umount", base])
        shutil.rmtree(base, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
