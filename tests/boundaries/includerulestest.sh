#!/bin/sh
# The include rules of cmake/OrvantaBoundaries.cmake, run in script mode over small trees of
# one file each: which file may include which header. Usage: includerulestest.sh SOURCE_DIR
set -u
rules="$1/cmake/OrvantaBoundaries.cmake"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/widgets"
touch "$work/widgets/QWidget"
failures=0

# expect FILE HEADER pass|fail
expect() {
    tree="$work/tree"
    rm -rf "$tree"
    mkdir -p "$tree/$(dirname "$1")"
    printf '#include "%s"\n' "$2" > "$tree/$1"
    if cmake -DORVANTA_ROOT="$tree" -DORVANTA_WIDGETS_HEADERS="$work/widgets" -P "$rules" \
        > "$work/output" 2>&1; then
        outcome=pass
    else
        outcome=fail
    fi
    if [ "$outcome" != "$3" ]; then
        echo "FAIL: $1 including $2: expected $3, got $outcome"
        cat "$work/output"
        failures=$((failures + 1))
    elif [ "$outcome" = fail ] && ! grep -q "$1: includes $2" "$work/output"; then
        echo "FAIL: $1 including $2: the message does not name the crossing"
        cat "$work/output"
        failures=$((failures + 1))
    fi
}

# Above the engines: the face and the factory only.
expect src/session/sessionmanager.cpp remote/remoteclient.h pass
expect src/session/sessionmanager.cpp engines/remoteclientfactory.h pass
expect src/session/sessionmanager.cpp ftp/ftpclient.h fail
expect src/transfers/transfermanager.h sftp/sftpclient.h fail
expect src/ui/browser/filelist.cpp ftp/ftpclient.h fail
expect tools/orvanta-ftp/toolrunner.cpp ftp/ftpclient.h fail
expect src/main.cpp sftp/sftpclient.h fail
expect src/session/sessionmanager.cpp remote/engine/ioqueue.h fail
# The factory knows each engine's public face, never its internals.
expect src/engines/remoteclientfactory.cpp ftp/ftpclient.h pass
expect src/engines/remoteclientfactory.cpp sftp/sftpclient.h pass
expect src/engines/remoteclientfactory.cpp ftp/private/session.h fail
# An engine uses its own headers and the shared plumbing, never another engine's.
expect src/ftp/ftpclient.cpp ftp/private/session.h pass
expect src/ftp/ftpclient.cpp remote/engine/ioqueue.h pass
expect src/sftp/sftpclient.cpp sftp/private/channel.h pass
expect src/sftp/sftpclient.cpp remote/engine/ioqueue.h pass
expect src/sftp/sftpclient.cpp ftp/private/session.h fail
expect src/sftp/sftpclient.cpp ftp/ftpclient.h fail
expect src/ftp/ftpclient.cpp sftp/private/channel.h fail
# Widgets stay in the views.
expect src/ui/shell/mainwindow.cpp QWidget pass
expect src/session/sessionmanager.cpp QWidget fail

[ "$failures" -eq 0 ] || exit 1
echo "all include rules hold"
