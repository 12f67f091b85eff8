#!/usr/bin/env bash
# Measures the three programs against bare Qt references built in the same tree, and prints the
# benchmark table (ratios against the reference measured in the same run).
#
#   scripts/bench.sh [runs]          (15 runs per start-up figure by default)
#
# How each figure is taken:
# - Start-up to the first shown window, and peak memory: bench_startup starts each program as a
#   whole process, again and again, interleaved with the reference, and times it from fork to
#   exit; the peak resident memory is wait4's ru_maxrss (what /usr/bin/time -v reports). The
#   programs are not changed for it and read no setting of ours: Qt itself loads the plugin
#   bench/firstshown into any Qt program started with QT_QPA_GENERIC_PLUGINS=firstshown, and the
#   plugin ends the process (exit code 42) right after its first window has been exposed and
#   painted. The reference, bench_bare, is one window with a label and a text box, ended by the
#   same plugin. Medians after one unmeasured warm-up round; offscreen, then under Xvfb.
# - Ostrand from start to Command1 enabled: the same plugin ends Ostrand when Command1 becomes
#   enabled, which it does once the provider page has loaded; bench_startup serves that page on
#   loopback (this build points Ostrand's provider host there). The reference, bench_bareweb,
#   is a bare engine page loading the same page and ending when it has.
# - Ostrand --update in both of its modes, against the same loopback server: the update protocol
#   (one GET) measured against the page's form (browser engine, fill and submit), each from fork
#   to exit, with the peak memory of the whole process tree (the engine's own processes
#   included), sampled every 5 ms from /proc. The same for each DNS host's API (a read and a
#   write at the host's stand-in from the tests, served on loopback) against the page's form.
# - Ostrand --update by the update protocol against curl sending the very request that Ostrand
#   sent (its address and query, Basic credentials and User-Agent, as the server logged them in
#   one run beforehand) to the same loopback server: time from fork to exit and the peak memory of
#   the process tree, each against curl's.
# - Ostrand --watch by the update protocol, in a network namespace of its own (root only), against
#   the tests' stand-in on loopback: the time from the first `ip addr` command of a change of
#   address to the stand-in receiving the request, median of 5 changes, against the 2-second
#   settle time; then, idle for 60 seconds, its wake-ups (voluntary and involuntary context
#   switches of all its threads, from /proc/<pid>/task/*/status) and its resident memory (VmRSS).
# - One keystroke in Quarvel per panel and in Kelvio's weight box (its mark included), and the
#   numeric rules per call: Google Benchmark, each against a bare Qt counterpart; heap
#   allocations are counted through an interposed malloc, which Qt's containers and operator new
#   both go through.
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-15}"
scripts/deps.sh --tests

build=build/bench
port=18123
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DOSTRAND_PROVIDER_HOST="127.0.0.1:$port" >/dev/null

# The per-call benchmarks need Google Benchmark; without it they are said to be missing.
targets=$(ninja -C "$build" -t targets all)
available=(bench_startup bench_dnshoststandin bench_watch firstshown bench_bare bench_bareweb Kelvio Quarvel Ostrand)
for target in bench_rules bench_keystroke; do
    if grep -q "^$target: " <<<"$targets"; then
        available+=("$target")
    else
        echo "(not built here: $target)" >&2
    fi
done
cmake --build "$build" --target "${available[@]}" -j "$(nproc)" >&2
have() { [[ " ${available[*]} " == *" $1 "* ]]; }

export QT_PLUGIN_PATH="$PWD/$build/bench/plugins"
export QT_QPA_GENERIC_PLUGINS=firstshown
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
if (( EUID == 0 )); then
    # The engine's sandbox cannot start as root; the engine's own setting switches it off.
    export QTWEBENGINE_DISABLE_SANDBOX=1
fi

calculators=("Kelvio=$build/energy/Kelvio" "Quarvel=$build/dosecalc/Quarvel")

source scripts/virtualscreen.sh
table=$(mktemp)
cleanup() {
    rm -f "$table"
    stop_virtual_screen
}
trap cleanup EXIT

# A measurement that fails leaves a line in the table and the others go on.
missed() {
    echo "($1: not measured, see the messages above)" >>"$table"
    status=1
}
status=0

# The calculators have goals; Ostrand, which starts a browser engine, is shown for comparison.
startup() {
    local label=$1
    echo "== Start-up, $label ($runs runs each)" >&2
    "$build/bench/bench_startup" --runs "$runs" --measure "start-up, $label" \
        --time-goal "<= 1.3" --memory-goal "<= 1.2" \
        "bare=$build/bench/bench_bare" "${calculators[@]}" >>"$table" || missed "start-up, $label"
    "$build/bench/bench_startup" --runs "$runs" --measure "start-up, $label" \
        "bare=$build/bench/bench_bare" "Ostrand=$build/ipupdate/Ostrand" >>"$table" || missed "start-up, $label"
}

QT_QPA_PLATFORM=offscreen startup offscreen

if start_virtual_screen; then
    QT_QPA_PLATFORM=xcb startup Xvfb
else
    missed "start-up, Xvfb"
fi
stop_virtual_screen

echo "== Ostrand to Command1 enabled, page on loopback ($runs runs each)" >&2
QT_QPA_PLATFORM=offscreen QT_QPA_GENERIC_PLUGINS="firstshown:enabled=Command1" \
    "$build/bench/bench_startup" --runs "$runs" --serve bench/modify-new.htm --port "$port" \
    --measure "page loaded, confirm enabled, offscreen" --time-goal "<= 1.2" --memory-goal "-" \
    "bare page=$build/bench/bench_bareweb http://127.0.0.1:$port/modify-new.htm" \
    "Ostrand=$build/ipupdate/Ostrand" >>"$table" || missed "Ostrand to Command1 enabled"

unset QT_QPA_GENERIC_PLUGINS
# Two copies of Ostrand, each beside settings of its own: the page's form of this build's
# loopback host, and the update protocol at the same server's /nic/update.
updates=$(mktemp -d)
# The copies find the engine's module as an installed program does, in the library folder beside
# their own.
ln -s "$PWD/$build/lib" "$updates/lib"
for mode in form nicupdate; do
    mkdir -p "$updates/$mode"
    cp "$build/ipupdate/Ostrand" "$updates/$mode/Ostrand"
done
account='[myset]\r\nusername=bench\r\ndomain=.dyn.example.net\r\npassword=bench\r\n'
printf "$account" >"$updates/form/sys.dll"
printf "${account}protocol=nicupdate\r\nproviderurl=http://127.0.0.1:$port/nic/update\r\n" >"$updates/nicupdate/sys.dll"
echo "== Ostrand --update, the page's form and the update protocol on loopback ($runs runs each)" >&2
XDG_STATE_HOME="$updates/state" "$build/bench/bench_startup" --runs "$runs" --serve bench/modify-new.htm \
    --port "$port" --update-answer good --reached 0 --tree-memory \
    --measure "--update, protocol vs form, process tree" --time-goal "<= 0.33" --memory-goal "<= 0.2" \
    "form=$updates/form/Ostrand --update --force" "protocol=$updates/nicupdate/Ostrand --update --force" \
    >>"$table" || missed "Ostrand --update in both modes"

# The update protocol against curl. The server logs the request of one run of the protocol copy,
# and curl sends the same: a config file holds it, as the words of a command may hold no blank.
seen="$updates/nic-request"
"$build/bench/bench_startup" --serve bench/modify-new.htm --port "$port" --update-answer good --update-log "$seen" &
server=$!
for _ in $(seq 100); do
    curl --disable -s -o /dev/null "http://127.0.0.1:$port/" && break
    sleep 0.05
done
XDG_STATE_HOME="$updates/state" "$updates/nicupdate/Ostrand" --update --force >/dev/null 2>&1 || true
kill "$server" 2>/dev/null || true
wait "$server" 2>/dev/null || true
if [[ -s $seen ]]; then
    header() { grep -i "^$1:" "$seen" | head -n 1 | cut -d: -f2- | sed 's/^ *//' | tr -d '\r'; }
    {
        echo "url = \"http://127.0.0.1:$port$(head -n 1 "$seen" | cut -d' ' -f2)\""
        echo "user-agent = \"$(header user-agent)\""
        echo "header = \"Authorization: $(header authorization)\""
        echo "silent"
        echo "fail"
        echo "output = \"/dev/null\""
    } >"$updates/curl.conf"
    echo "== Ostrand --update by the update protocol against curl's same request on loopback ($runs runs each)" >&2
    XDG_STATE_HOME="$updates/state" "$build/bench/bench_startup" --runs "$runs" --serve bench/modify-new.htm \
        --port "$port" --update-answer good --reached 0 --tree-memory \
        --measure "--update, protocol vs curl, process tree" --time-goal "<= 2" --memory-goal "<= 1.5" \
        "curl=curl --disable -K $updates/curl.conf" "protocol=$updates/nicupdate/Ostrand --update --force" \
        >>"$table" || missed "Ostrand --update against curl"
else
    missed "Ostrand --update against curl: no update request reached the server"
fi

# The DNS hosts' APIs, each at its stand-in on a loopback port of its own, which puts the record
# back after every answer: each run reads the record and writes it, against the same form.
hosts=(alidns dnspod cloudflare)
"$build/bench/bench_dnshoststandin" $((port + 1)) $((port + 2)) $((port + 3)) &
standin=$!
commands=("form=$updates/form/Ostrand --update --force")
for i in 0 1 2; do
    host=${hosts[$i]}
    base="http://127.0.0.1:$((port + 1 + i))/"
    [[ $host == cloudflare ]] && base+="client/v4"
    mkdir -p "$updates/$host"
    cp "$build/ipupdate/Ostrand" "$updates/$host/Ostrand"
    printf '[myset]\r\nprotocol=%s\r\nusername=bench\r\npassword=bench\r\nhostname=home.example.com\r\nproviderurl=%s\r\n' \
        "$host" "$base" >"$updates/$host/sys.dll"
    commands+=("$host=$updates/$host/Ostrand --update --force")
done
echo "== Ostrand --update, each DNS host's API against the page's form on loopback ($runs runs each)" >&2
XDG_STATE_HOME="$updates/state" "$build/bench/bench_startup" --runs "$runs" --serve bench/modify-new.htm \
    --port "$port" --reached 0 --tree-memory \
    --measure "--update, DNS host API vs form, process tree" --time-goal "<= 0.33" --memory-goal "<= 0.2" \
    "${commands[@]}" >>"$table" || missed "Ostrand --update through the DNS hosts' APIs"
kill "$standin"
rm -rf "$updates"

if (( EUID == 0 )); then
    echo "== Ostrand --watch: 5 changes of address, then idle for 60 s" >&2
    "$build/bench/bench_watch" "$build/ipupdate/Ostrand" >>"$table" || missed "Ostrand --watch"
else
    missed "Ostrand --watch: its network namespace needs root"
fi

if have bench_keystroke; then
    echo "== One keystroke in Quarvel and Kelvio" >&2
    "$build/bench/bench_keystroke" >>"$table" || missed "keystroke"
fi
if have bench_rules; then
    echo "== Numeric text rules per call" >&2
    "$build/bench/bench_rules" >>"$table" || missed "numeric text rules"
fi

echo
echo "Benchmarks of $(git rev-parse --short HEAD 2>/dev/null || echo 'this tree') on $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $(date -u '+%Y-%m-%d %H:%M UTC')"
"$build/bench/bench_startup" --header
cat "$table"
exit "$status"
