"""SFTP for bench/run.py: orvanta-ftp --sftp side by side with OpenSSH's sftp client.

OpenSSH's sshd serves the bench's files on loopback with throwaway host and user keys (its
SFTP starts in the bench's root folder); both clients log in with the same key and trust the
host key through the same known-hosts file. Measured, alternating the two run by run: the
big file downloaded and uploaded on the loopback (with each client's peak memory), the
quarter file both ways through bench/delayrelay.py in plain mode (20 ms round trip), and a
listing of the bench's folder of many entries against the FTP engine's listing of it from
vsftpd, which bench/run.py measures.
"""
import getpass
import os
import statistics
import subprocess
import threading
import time

# The targets: at least as fast as sftp on the loopback, 0.9 of it through the relay,
# under 50 MB at 1 GiB, a listing at least as fast as the FTP engine's.
LOOPBACK_TARGET, RELAY_TARGET, MEMORY_TARGET_MB = 1.0, 0.9, 50


class SshServer:
    """sshd on a free loopback port, its SFTP starting in root; stopped by stop()."""

    def __init__(self, work, root, free_port, failure):
        self.folder = os.path.join(work, "ssh")
        os.makedirs(self.folder, mode=0o700)
        for name in ("host", "user"):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f",
                            os.path.join(self.folder, name)], check=True)
        self.key = os.path.join(self.folder, "user")
        with open(self.key + ".pub") as f, open(os.path.join(self.folder, "authorized"), "w") as out:
            out.write(f.read())
        os.makedirs("/run/sshd", exist_ok=True)
        self.port = free_port()
        config = os.path.join(self.folder, "sshd_config")
        with open(config, "w") as f:
            f.write("\n".join([
                "ListenAddress 127.0.0.1", f"Port {self.port}",
                f"HostKey {os.path.join(self.folder, 'host')}", "PidFile none",
                f"AuthorizedKeysFile {os.path.join(self.folder, 'authorized')}",
                "PermitRootLogin prohibit-password", "PasswordAuthentication no",
                "KbdInteractiveAuthentication no", "UsePAM no", "StrictModes no",
                f"Subsystem sftp internal-sftp -d {root}", ""]))
        with open(os.path.join(self.folder, "host.pub")) as f:
            self.host_key = " ".join(f.read().split()[:2])
        self.known_hosts = os.path.join(self.folder, "known_hosts")
        self.trust(self.port)
        self.log_path = os.path.join(self.folder, "sshd.log")
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen(["/usr/sbin/sshd", "-D", "-e", "-f", config],
                                        stderr=self.log, start_new_session=True)
        end = time.monotonic() + 15
        while time.monotonic() < end:
            with open(self.log_path) as f:
                if "Server listening" in f.read():
                    return
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        self.stop()
        raise failure("sshd did not start")

    def trust(self, port):
        """The host key, known for the server's port or for a relay's in front of it."""
        with open(self.known_hosts, "a") as f:
            f.write(f"[127.0.0.1]:{port} {self.host_key}\n")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.log.close()


def commands(server, tools, port, direction, remote, local):
    """Each client's command for one transfer, and its standard input."""
    user = getpass.getuser()
    orvanta = [tools.orvanta, "--known-hosts", server.known_hosts, "--identity", server.key,
               f"sftp://{user}@127.0.0.1:{port}"]
    openssh = ["sftp", "-q", "-b", "-", "-i", server.key, "-P", str(port),
               "-o", f"UserKnownHostsFile={server.known_hosts}", "-o", "StrictHostKeyChecking=yes",
               "-o", "BatchMode=yes", f"{user}@127.0.0.1"]
    if direction == "download":
        return {"Orvanta": (orvanta + ["get", remote, local], None),
                "sftp": (openssh, f"get {remote} {local}\n".encode())}
    return {"Orvanta": (orvanta + ["put", local, remote], None),
            "sftp": (openssh, f"put {local} {remote}\n".encode())}


def measure_transfers(run, server, tools, port, root, local, label, runs, results, key):
    size = os.path.getsize(os.path.join(root, label))
    for direction in ("download", "upload"):
        target = (os.path.join(local, "sftp-download.bin") if direction == "download"
                  else os.path.join(root, "sftp-upload.bin"))
        for attempt in range(runs):
            chosen = commands(server, tools, port, direction,
                              label if direction == "download" else "sftp-upload.bin",
                              target if direction == "download" else os.path.join(root, label))
            for name in run.rotated(list(chosen), attempt):
                command, stdin = chosen[name]
                seconds, rss, _, _ = run.timed(command, stdin=stdin)
                if os.path.getsize(target) != size:
                    raise run.BenchFailure(f"{name} over SFTP {direction}: "
                                           f"{os.path.getsize(target)} of {size} bytes")
                if attempt == 0 and not run.same_content(os.path.join(root, label), target):
                    raise run.BenchFailure(f"{name} over SFTP {direction}: the copy differs")
                os.unlink(target)
                entry = results.setdefault((key, direction, name), {"mbps": [], "rss": []})
                entry["mbps"].append(size / run.MB / seconds)
                entry["rss"].append(rss / 1000)


class DescendantCpu:
    """Samples the CPU time of every process below pid (sshd's sessions and their SFTP
    servers) every 10 ms until stopped, keeping each one's last value: low by at most the
    last 10 ms of each."""

    def __init__(self, pid):
        self.root, self.seen, self.stopped = pid, {}, threading.Event()
        self.thread = threading.Thread(target=self.sample, daemon=True)
        self.thread.start()

    def sample(self):
        tick = os.sysconf("SC_CLK_TCK")
        while not self.stopped.is_set():
            pending = [self.root]
            while pending:
                pid = pending.pop()
                try:
                    with open(f"/proc/{pid}/task/{pid}/children") as f:
                        children = [int(child) for child in f.read().split()]
                    for child in children:
                        with open(f"/proc/{child}/stat") as f:
                            fields = f.read().rsplit(")", 1)[1].split()
                        self.seen[child] = (int(fields[11]) + int(fields[12])) / tick
                        pending.append(child)
                except (OSError, ValueError):
                    continue
            self.stopped.wait(0.01)

    def stop(self):
        """The CPU seconds seen."""
        self.stopped.set()
        self.thread.join()
        return sum(self.seen.values())


def measure_listing(run, server, tools, args, local, results):
    command = [tools.orvanta, "--known-hosts", server.known_hosts, "--identity", server.key,
               f"sftp://{getpass.getuser()}@127.0.0.1:{server.port}", "ls", "list"]
    out = os.path.join(local, "sftp-listing.txt")
    for _ in range(args.runs):
        server_cpu = DescendantCpu(server.process.pid)
        with open(out, "wb") as f:
            seconds, _, _, cpu = run.timed(command, stdout=f)
        with open(out, "rb") as f:
            lines = sum(1 for _ in f)
        os.unlink(out)
        if lines < args.entries:
            raise run.BenchFailure(f"orvanta-ftp --sftp listed {lines} of {args.entries} entries")
        results.setdefault(("listing", "SFTP"), []).append(seconds)
        results.setdefault(("listing", "client CPU"), []).append(cpu)
        results.setdefault(("listing", "server CPU"), []).append(server_cpu.stop())


def measure(run, args, base, root, local, tools):
    """Every SFTP measurement; the results for report_lines."""
    results = {}
    env_agent = os.environ.pop("SSH_AUTH_SOCK", None)
    server = SshServer(base, root, run.free_port, run.BenchFailure)
    try:
        measure_transfers(run, server, tools, server.port, root, local, "big.bin",
                          min(args.runs, 5), results, "loopback")
        relay = run.Relay(server.port, plain=True)
        server.trust(relay.port)
        try:
            measure_transfers(run, server, tools, relay.port, root, local, "quarter.bin",
                              min(args.runs, 3), results, "relay")
        finally:
            relay.stop()
        measure_listing(run, server, tools, args, local, results)
    finally:
        server.stop()
        if env_agent is not None:
            os.environ["SSH_AUTH_SOCK"] = env_agent
    return results


def report_lines(run, args, results, ftp_listing):
    """The SFTP section of docs/performance.md."""
    size = {"loopback": f"{args.size_mib} MiB", "relay": f"{args.size_mib // 4} MiB"}
    lines = ["", "## SFTP, side by side with OpenSSH's sftp", "",
             "OpenSSH's sshd on the loopback serves the same files; `orvanta-ftp --sftp` and "
             "OpenSSH's `sftp -b -` log in with the same throwaway key, alternated run by run. "
             "Through the relay, bench/delayrelay.py --plain adds "
             f"{2 * run.RELAY_DELAY_MS} ms of round trip. MB/s are 10^6 bytes a second, "
             "median (min–max); peak memory is the client's maximum resident set.", "",
             "| Transfer | Orvanta MB/s | sftp MB/s | Orvanta / sftp | Target | Met |",
             "|---|---|---|---|---|---|"]
    verdicts = []
    for key, target in (("loopback", LOOPBACK_TARGET), ("relay", RELAY_TARGET)):
        for direction in ("download", "upload"):
            ours = results[(key, direction, "Orvanta")]["mbps"]
            theirs = results[(key, direction, "sftp")]["mbps"]
            factor = statistics.median(ours) / statistics.median(theirs)
            shown_ours, shown_theirs = run.summary(ours), run.summary(theirs)
            met = "yes" if factor >= target else "no"
            verdicts.append(met)
            lines.append(f"| {size[key]} {direction}, {key} | {shown_ours[0]} ({shown_ours[1]}–"
                         f"{shown_ours[2]}) | {shown_theirs[0]} ({shown_theirs[1]}–"
                         f"{shown_theirs[2]}) | {factor:.2f} | ≥ {target} | {met} |")
    lines += ["", "| Peak memory at " + size["loopback"] + " | Orvanta MB | sftp MB | Target | Met |",
              "|---|---|---|---|---|"]
    for direction in ("download", "upload"):
        ours = max(results[("loopback", direction, "Orvanta")]["rss"])
        theirs = max(results[("loopback", direction, "sftp")]["rss"])
        met = "yes" if ours < MEMORY_TARGET_MB else "no"
        lines.append(f"| {direction} | {ours:.1f} | {theirs:.1f} | < {MEMORY_TARGET_MB} | {met} |")
    sftp_listing = results[("listing", "SFTP")]
    factor = statistics.median(ftp_listing) / statistics.median(sftp_listing)
    lines += ["", f"| Listing of {args.entries:,} entries | seconds, median (min–max) |",
              "|---|---|",
              "| Orvanta over SFTP (sshd) | {} ({}–{}) |".format(*run.summary(sftp_listing, 3)),
              "| Orvanta over FTP (vsftpd) | {} ({}–{}) |".format(*run.summary(ftp_listing, 3)),
              "", f"The SFTP listing takes {1 / factor:.2f} times the FTP engine's "
              f"(target: at most 1.00; {'met' if factor >= 1 else 'not met'})."]
    server_cpu = results[("listing", "server CPU")]
    client_cpu = results[("listing", "client CPU")]
    lines += ["", "Where the SFTP listing's time goes: the CPU time of sshd's processes for the "
              "session (sampled every 10 ms; its SFTP server answers the READDIR requests one "
              "after another, with a stat and a long form of every name) and of orvanta-ftp, "
              "both from the start to the end of the run.", "",
              "| CPU seconds of one SFTP listing | median (min–max) |", "|---|---|",
              "| sshd | {} ({}–{}) |".format(*run.summary(server_cpu, 3)),
              "| orvanta-ftp | {} ({}–{}) |".format(*run.summary(client_cpu, 3))]
    if args.smoke:
        lines += ["", "(A smoke run at tiny sizes: the figures mean nothing.)"]
    return lines


def replace_section(path, lines):
    """Puts the SFTP section in place of the one the file holds, or at its end."""
    with open(path) as f:
        text = f.read()
    heading = "\n## SFTP, side by side with OpenSSH's sftp\n"
    start = text.find(heading)
    if start >= 0:
        after = text.find("\n## ", start + len(heading))
        text = text[:start] + (text[after:] if after >= 0 else "\n")
    with open(path, "w") as f:
        f.write(text.rstrip("\n") + "\n" + "\n".join(lines) + "\n")
