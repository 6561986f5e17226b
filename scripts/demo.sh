#!/usr/bin/env bash
# Shows Orvanta working against a local FTP server without touching the user's own files:
# a sample tree served over TLS by pyftpdlib on a free loopback port with a certificate made
# for this run, temporary data and settings directories, a throwaway secret store in a
# private D-Bus session, and one saved site "Demo server" that trusts that certificate; and
# the same tree over SFTP from OpenSSH's sshd, with throwaway host and user keys, as a second
# site "Demo SFTP server" whose host key the demo's own known-hosts file already trusts.
#
#   scripts/demo.sh [BUILD_DIR]                       run the demo until Orvanta quits
#   scripts/demo.sh BUILD_DIR --screenshot FILE.png   connect, take a picture, quit
#   scripts/demo.sh BUILD_DIR --trust-screenshot FILE.png
#                                                     the same with the certificate not yet
#                                                     trusted: the picture shows the trust sheet
#   scripts/demo.sh BUILD_DIR --transfers-screenshot FILE.png
#                                                     connect, run transfers until the panel
#                                                     shows each state, take a picture
set -euo pipefail
build_dir=${1:-build}
mode=${2:-}
shot=${3:-}
here=$(cd "$(dirname "$0")/.." && pwd)
app="$here/$build_dir/orvanta"
seed="$here/$build_dir/tools/demo-seed/orvanta-demo-seed-site"
transfers_shot="$here/$build_dir/bench/orvanta-demo-transfers-shot"
python=/usr/bin/python3

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display: the demo needs a graphical session (DISPLAY or WAYLAND_DISPLAY)." >&2
  exit 1
fi
for tool in "$app" "$seed"; do
  if [[ ! -x "$tool" ]]; then
    echo "$tool is missing; run 'make build' first." >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/orvanta-demo.XXXXXX")
server_pid=""
sshd_pid=""
cleanup() {
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true
  [[ -n "$sshd_pid" ]] && kill "$sshd_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The sample tree: directories, files of several sizes, a name with spaces and one with
# non-ASCII letters.
root="$work/ftp-root"
mkdir -p "$root/Documents/Letters" "$root/Photos" "$root/Releases/1.0" "$root/Empty folder"
printf 'Welcome to the Orvanta demo server.\n' > "$root/README.txt"
head -c 1500 /dev/urandom > "$root/notes.bin"
head -c 250000 /dev/urandom > "$root/Photos/harbour at dusk.jpg"
head -c 48000 /dev/urandom > "$root/Photos/Ünterwegs – Café.png"
head -c 12000000 /dev/urandom > "$root/Releases/1.0/orvanta-1.0.tar.gz"
printf 'Dear reader,\n' > "$root/Documents/Letters/hello.txt"
head -c 64000 /dev/urandom > "$root/Annual report 2024.pdf"
printf 'Smørrebrød, crème brûlée, Grüße\n' > "$root/Menü für Café Zoë.txt"
touch -d 2024-03-07T10:00 "$root/README.txt" "$root/Releases/1.0/orvanta-1.0.tar.gz"
touch -d 2023-11-21T16:30 "$root/notes.bin" "$root/Annual report 2024.pdf"
touch -d 2025-06-02T09:15 "$root/Menü für Café Zoë.txt" "$root"/Photos/*
touch -d 2024-01-15T12:00 "$root/Documents" "$root/Photos" "$root/Releases" "$root/Empty folder"

# A certificate of the server's own, as a home server has; the demo site trusts exactly it.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 7 \
  -subj "/O=Orvanta Demo/CN=localhost" -addext "subjectAltName=IP:127.0.0.1,DNS:localhost" \
  -keyout "$work/demo-key.pem" -out "$work/demo-cert.pem" 2>/dev/null
fingerprint=$(openssl x509 -in "$work/demo-cert.pem" -noout -fingerprint -sha256 | cut -d= -f2)
pin=$fingerprint
[[ "$mode" == --trust-screenshot ]] && pin=""

# The server exits when its standard input closes, so it never outlives this script.
coproc FTPSERVER { exec "$python" "$here/tests/support/ftpserver.py" --root "$root" \
  --user demo --password "demo-password" \
  --certfile "$work/demo-cert.pem" --keyfile "$work/demo-key.pem"; }
server_pid=$FTPSERVER_PID
read -r port <&"${FTPSERVER[0]}"
echo "Demo FTP server on 127.0.0.1:$port over TLS (user demo, password demo-password)"
echo "Its certificate: SHA-256 $fingerprint"

# An SSH server of the demo's own for the SFTP site: sshd on a free loopback port with a host
# key and a user key made for this run, serving the same tree to the user running the demo.
# sshd checks for its privilege separation folder even when it runs as that user.
sftp_port=""
ssh_dir="$work/ssh"
if [[ $(id -u) == 0 && ! -d /run/sshd ]]; then
  mkdir -p /run/sshd
fi
if [[ -x /usr/sbin/sshd && -d /run/sshd ]]; then
  mkdir -p "$ssh_dir" && chmod 700 "$ssh_dir"
  ssh-keygen -q -t ed25519 -N '' -C "Orvanta demo host" -f "$ssh_dir/host_ed25519"
  ssh-keygen -q -t ed25519 -N '' -C "Orvanta demo user" -f "$ssh_dir/demo_ed25519"
  cp "$ssh_dir/demo_ed25519.pub" "$ssh_dir/authorized_keys"
  # sshd cannot be given port 0: it is given one that was free a moment ago.
  sftp_port=$("$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  printf '%s\n' "ListenAddress 127.0.0.1" "Port $sftp_port" "HostKey $ssh_dir/host_ed25519" \
    "PidFile none" "AuthorizedKeysFile $ssh_dir/authorized_keys" \
    "PermitRootLogin prohibit-password" "PasswordAuthentication no" \
    "KbdInteractiveAuthentication no" "UsePAM no" "StrictModes no" "AllowTcpForwarding no" \
    "X11Forwarding no" "Subsystem sftp internal-sftp -d $root" > "$ssh_dir/sshd_config"
  /usr/sbin/sshd -D -e -f "$ssh_dir/sshd_config" 2>"$ssh_dir/sshd.log" &
  sshd_pid=$!
  for _ in $(seq 100); do
    grep -q "Server listening" "$ssh_dir/sshd.log" && break
    kill -0 "$sshd_pid" 2>/dev/null || break
    sleep 0.1
  done
  if grep -q "Server listening" "$ssh_dir/sshd.log"; then
    # Trusted as if the user had: Orvanta's own known-hosts file, in the demo's data folder.
    mkdir -p "$work/data/Orvanta"
    printf '[127.0.0.1]:%s %s\n' "$sftp_port" "$(cut -d' ' -f1,2 "$ssh_dir/host_ed25519.pub")" \
      > "$work/data/Orvanta/known_hosts"
    echo "Demo SFTP server on 127.0.0.1:$sftp_port (user $(id -un), key $ssh_dir/demo_ed25519)"
    echo "Its host key: $(ssh-keygen -l -E sha256 -f "$ssh_dir/host_ed25519.pub" | cut -d' ' -f2)"
  else
    echo "No SFTP demo site: sshd did not start ($(tail -n 1 "$ssh_dir/sshd.log"))" >&2
    sftp_port=""
  fi
else
  echo "No SFTP demo site: OpenSSH's sshd is not installed (make deps)." >&2
fi

# Orvanta keeps its instance socket in the runtime directory; under Xvfb there may be none.
app_runtime=${XDG_RUNTIME_DIR:-}
if [[ -z "$app_runtime" ]]; then
  app_runtime="$work/app-run"
  mkdir -p "$app_runtime" && chmod 700 "$app_runtime"
fi
mkdir -p "$work/data" "$work/config" "$work/run"
chmod 700 "$work/run"
export ORVANTA_DEMO_WORK="$work" ORVANTA_DEMO_PORT="$port" ORVANTA_DEMO_APP="$app"
export ORVANTA_DEMO_SEED="$seed" ORVANTA_DEMO_MODE="$mode" ORVANTA_DEMO_SHOT="$shot"
export ORVANTA_DEMO_RUNTIME="$app_runtime" ORVANTA_DEMO_PIN="$pin"
export ORVANTA_DEMO_TRANSFERS_SHOT="$transfers_shot"
export ORVANTA_DEMO_SFTP_PORT="$sftp_port" ORVANTA_DEMO_SSH_DIR="$ssh_dir"
# The SFTP site logs in with its own key; the user's agent is left out of the demo.
unset SSH_AUTH_SOCK
# The private bus and every service it starts see only the work directory: the keyring's
# files and control socket, and Orvanta's settings, live there, never beside the user's own.
XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" \
dbus-run-session -- bash -c '
  set -euo pipefail
  printf %s demo | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null \
      | grep -q "boolean true" && break
    sleep 0.1
  done
  "$ORVANTA_DEMO_SEED" "Demo server" 127.0.0.1 "$ORVANTA_DEMO_PORT" demo demo-password \
    ${ORVANTA_DEMO_PIN:+"$ORVANTA_DEMO_PIN"}
  if [[ -n "$ORVANTA_DEMO_SFTP_PORT" ]]; then
    "$ORVANTA_DEMO_SEED" --sftp "Demo SFTP server" 127.0.0.1 "$ORVANTA_DEMO_SFTP_PORT" \
      "$(id -un)" "$ORVANTA_DEMO_SSH_DIR/demo_ed25519"
  fi
  export XDG_RUNTIME_DIR="$ORVANTA_DEMO_RUNTIME"
  if [[ "$ORVANTA_DEMO_MODE" == --transfers-screenshot ]]; then
    mkdir -p "$ORVANTA_DEMO_WORK/downloads"
    exec "$ORVANTA_DEMO_TRANSFERS_SHOT" "$ORVANTA_DEMO_SHOT" "$ORVANTA_DEMO_WORK/downloads"
  fi
  if [[ "$ORVANTA_DEMO_MODE" != --screenshot && "$ORVANTA_DEMO_MODE" != --trust-screenshot ]]; then
    exec "$ORVANTA_DEMO_APP"
  fi
  "$ORVANTA_DEMO_APP" &
  app_pid=$!
  wid=$(xdotool search --sync --onlyvisible --pid "$app_pid" | head -n 1)
  sleep 2
  # Double-click the first saved site in the sidebar to connect.
  xdotool mousemove --window "$wid" 90 66 click --repeat 2 --delay 120 1
  sleep 4
  xdotool mousemove --window "$wid" 700 600
  sleep 1
  if [[ "$ORVANTA_DEMO_MODE" == --trust-screenshot ]]; then
    # The sheet is a window of its own over the main one: the picture is of the sheet.
    sheet=$(xdotool search --onlyvisible --name "Certificate Not Trusted" | head -n 1)
    xwd -silent -id "$sheet" > "$ORVANTA_DEMO_WORK/shot.xwd"
  else
    xwd -silent -id "$wid" > "$ORVANTA_DEMO_WORK/shot.xwd"
  fi
  convert-im6.q16 "$ORVANTA_DEMO_WORK/shot.xwd" "$ORVANTA_DEMO_SHOT"
  kill "$app_pid"
  wait "$app_pid" || true
'
