#!/usr/bin/env bash
# Runs the whole suite of one build directory inside a private D-Bus session with its own
# unlocked secret store, so tests use a real Secret Service and never the user's own keyring.
# Exits non-zero when the secret store cannot start, when no test is found, or when any
# test fails. The sanitizer settings below only take effect in instrumented builds.
set -euo pipefail
build_dir=${1:-build}
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here/$build_dir"
export ORVANTA_CTEST_JOBS=${ORVANTA_CTEST_JOBS:-$(nproc)}
suppressions="$here/tests/sanitizer-suppressions"
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
# The slow unwinder gives whole stacks through OpenSSL, which has no frame pointers, so that
# its per-thread state (lsan.supp) is told from a leak of ours in every test that uses TLS or SSH.
export LSAN_OPTIONS="suppressions=$suppressions/lsan.supp:print_suppressions=0:fast_unwind_on_malloc=0"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$suppressions/tsan.supp"
# The throwaway home is set before the bus starts, so that anything the bus itself starts
# (a second keyring daemon by activation, say) also lives there and never in the user's home.
export HOME=$(mktemp -d)
trap 'rm -rf "$HOME"' EXIT
export XDG_DATA_HOME="$HOME/.local/share" XDG_RUNTIME_DIR="$HOME/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
dbus-run-session -- sh -c '
  set -e
  printf %s ci | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  # The daemon forks before it owns its bus name; a test asking earlier would have the bus
  # start a second, locked daemon.
  gdbus wait --session --timeout 30 org.freedesktop.secrets
  ctest --output-on-failure --no-tests=error -j "$ORVANTA_CTEST_JOBS" "$@"' run-tests "${@:2}"
