#!/usr/bin/env bash
# Tries the project as a new user of a Debian release would, on a fresh minimal system of that
# release, and prints one line saying what passed and how long it took.
#
#   scripts/check-release.sh RELEASE [COMMIT]      (as root; RELEASE: bookworm, trixie, ...)
#
# What it does, in a chroot made with debootstrap (--variant=minbase) from the package archive
# that this machine's own apt sources name:
#   1. clones this repository at COMMIT (default HEAD; what is not committed is not checked);
#   2. `scripts/run.sh Kelvio` on the bare system: it installs what it needs, builds and starts
#      the program (offscreen), which must still be running a few seconds later;
#   3. `scripts/test.sh`, the whole test run, and after it `scripts/deps.sh --tests` once more,
#      which must not touch the package manager;
#   4. `cpack -G DEB` in build/release, and the four packages installed with apt over a stand-in
#      of the old desktrio package that held all three programs, which they must replace; lintian
#      on them there, `man Ostrand`, and each installed program started offscreen for a few
#      seconds.
# It takes long (the test run builds everything twice, and apt downloads Qt and the browser
# engine): run it by hand before a release, not in every CI run.
#
# Under /var/tmp/desktrio-check/RELEASE/ it keeps the debootstrapped base, so a later check
# skips debootstrap (every check starts from a fresh copy of it), apt's downloaded packages, the
# system of the last check (run/, removed when the next check starts) and its logs (logs/).
set -euo pipefail

release="${1:-}"
if ! [[ "$release" =~ ^[a-z]+$ ]]; then
    echo "usage: scripts/check-release.sh RELEASE [COMMIT]   (RELEASE: bookworm, trixie, ...)" >&2
    exit 2
fi
(( EUID == 0 )) || { echo "check-release.sh makes a chroot: run it as root" >&2; exit 2; }
repo="$(cd "$(dirname "$0")/.." && pwd)"
commit=$(git -C "$repo" rev-parse --verify "${2:-HEAD}^{commit}")

# Everything mounted for the chroot lives in a mount namespace of this script's own, so the
# mounts go away with it, however it ends.
if [[ -z "${CHECK_RELEASE_NAMESPACE:-}" ]]; then
    exec unshare --mount --propagation private env CHECK_RELEASE_NAMESPACE=1 "$0" "$release" "$commit"
fi

started=$SECONDS
work=/var/tmp/desktrio-check/$release
base=$work/base
root=$work/run
logs=$work/logs
mkdir -p "$work" "$work/archives"
exec 9>"$work/lock"
flock -n 9 || { echo "another check of $release is running" >&2; exit 1; }

# The archive that this machine's own apt sources name for its own release.
mirror() {
    local own
    own=$(. /etc/os-release && echo "$VERSION_CODENAME")
    shopt -s nullglob
    local deb822=(/etc/apt/sources.list.d/*.sources) lines=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list)
    {
        if (( ${#deb822[@]} )); then
            awk -v want="$own" '
                function stanza_ends() {
                    if (types ~ / deb( |$)/ && (suites " ") ~ (" " want " ") && split(uris, u, " "))
                        print u[1]
                    types = suites = uris = ""
                }
                FNR == 1 { stanza_ends() }
                /^[[:space:]]*#/ { next }
                /^[[:space:]]*$/ { stanza_ends(); next }
                tolower($1) == "types:" { $1 = ""; types = $0 }
                tolower($1) == "uris:" { $1 = ""; uris = $0 }
                tolower($1) == "suites:" { $1 = ""; suites = $0 }
                END { stanza_ends() }' "${deb822[@]}"
        fi
        for file in "${lines[@]}"; do
            if [[ -f "$file" ]]; then
                awk -v want="$own" '$1 == "deb" {
                    i = 2
                    if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                    if ($(i + 1) == want) print $i
                }' "$file"
            fi
        done
    } | head -n 1
}

# The base system, made once per release and kept.
if [[ ! -d "$base" ]]; then
    archive=$(mirror)
    [[ -n "$archive" ]] || { echo "no archive for this machine's release in /etc/apt/sources*" >&2; exit 1; }
    rm -rf --one-file-system "$base.new"
    echo "making a $release base system from $archive (once)" >&2
    if ! command -v debootstrap >/dev/null; then
        apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
    fi
    debootstrap --variant=minbase "$release" "$base.new" "$archive" >"$work/debootstrap.log" 2>&1 \
        || { tail -n 20 "$work/debootstrap.log" >&2; exit 1; }
    mv "$base.new" "$base"
fi

# A fresh copy of the base for this check; the last check's system goes first.
rm -rf --one-file-system "$root" "$logs"
mkdir -p "$logs"
cp -a "$base" "$root"
echo "checking $(git -C "$repo" rev-parse --short "$commit") on $release in $root; logs in $logs" >&2

mount -t proc proc "$root/proc"
mount -t sysfs sysfs "$root/sys"
mount --rbind /dev "$root/dev"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
mount --bind "$work/archives" "$root/var/cache/apt/archives"

# What runs in the chroot is ended by its ids when the check ends, and the mounts go.
cleanup() {
    local proc pids=()
    for proc in /proc/[0-9]*; do
        [[ "$(readlink "$proc/root" 2>/dev/null)" == "$root" ]] && pids+=("${proc#/proc/}")
    done
    (( ${#pids[@]} )) && kill -9 "${pids[@]}" 2>/dev/null
    umount -R "$root/var/cache/apt/archives" "$root/dev" "$root/sys" "$root/proc" 2>/dev/null || true
}
trap cleanup EXIT

git clone -q --no-checkout "$repo" "$root/root/desktrio"
git -C "$root/root/desktrio" checkout -q --detach "$commit"

# Sees that the program that a command ends up running is still running `seconds` after it
# has started (scripts/run.sh installs and builds first, then becomes the program).
still_running_after() {
    local seconds=$1 program=$2 pid state status
    shift 2
    QT_QPA_PLATFORM=offscreen "$@" &
    pid=$!
    alive() { state=$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null) && [[ "$state" != Z ]]; }
    until [[ "$(readlink "/proc/$pid/exe" 2>/dev/null)" == */"$program" ]]; do
        alive || { wait "$pid" && status=0 || status=$?; echo "$program did not start (exit status $status)"; return 1; }
        sleep 1
    done
    echo "$program started"
    sleep "$seconds"
    if alive; then
        kill "$pid"
        wait "$pid" || true
        echo "$program still running after $seconds s"
    else
        wait "$pid" && status=0 || status=$?
        echo "$program ended within $seconds s (exit status $status)"
        return 1
    fi
}

# Runs a step in the chroot as root in a login-like environment, in the cloned project,
# with its output in logs/<name>.log; the summary says how it went and how long it took.
results=()
step() {
    local name=$1 what=$2 script=$3 from=$SECONDS outcome=passed
    echo "== $what" >&2
    nice -n 5 chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        bash -c "set -euo pipefail; cd /root/desktrio; $(declare -f still_running_after); $script" \
        >"$logs/$name.log" 2>&1 || outcome=FAILED
    local took=$(( SECONDS - from ))
    results+=("$what: $outcome in $(( took / 60 ))m$(printf %02d $(( took % 60 )))s")
    [[ "$outcome" == passed ]] || tail -n 30 "$logs/$name.log" >&2
    [[ "$outcome" == passed ]]
}

step run "scripts/run.sh Kelvio" "still_running_after 5 Kelvio scripts/run.sh Kelvio" || true
step test scripts/test.sh scripts/test.sh || true
# CTest's summaries: the optimised build's, then the sanitizer build's.
counts=$(grep -oE 'tests passed, [0-9]+ tests failed out of [0-9]+' "$logs/test.log" \
    | awk '{ printf "%s%d/%d", sep, $8 - $3, $8; sep = ", " }')
results[-1]+=", tests passed ${counts:-none}"
step deps "deps.sh --tests again, apt untouched" \
    'said=$(scripts/deps.sh --tests 2>&1); echo "$said"; [[ -z "$said" ]]' || true
step package "packages built, installed with apt in place of desktrio, lintian, programs started from them" "
    cd build/release
    cpack -G DEB
    debs=(quarvel_*.deb kelvio_*.deb ostrand_*.deb desktrio-checksheet_*.deb)
    ls \${debs[@]}
    echo \"\${debs[*]}\" >package-names
    # A stand-in of the one package that held all three programs, with the files it held: the
    # new packages take its place without a conflict.
    old=/tmp/desktrio-old
    rm -rf \$old
    mkdir -p \$old/DEBIAN \$old/usr/bin \$old/usr/lib/desktrio \$old/usr/share/applications \$old/usr/share/systemd/user
    for program in Quarvel Kelvio Ostrand; do
        printf '#!/bin/sh\\n' >\$old/usr/bin/\$program
        touch \$old/usr/share/applications/org.example.desktrio.\$program.desktop
    done
    touch \$old/usr/lib/desktrio/libdesktrio_checksheet.so \$old/usr/share/systemd/user/ostrand-update.service \\
          \$old/usr/share/systemd/user/ostrand-update.timer
    version=\$(dpkg-deb --field \${debs[0]} Version)
    printf '%s\\n' 'Package: desktrio' \"Version: \$version\" 'Architecture: all' \\
        'Maintainer: desktrio <dt@example.org>' 'Description: the three programs in one package' >\$old/DEBIAN/control
    dpkg-deb --build \$old /tmp/desktrio-old.deb
    dpkg -i /tmp/desktrio-old.deb
    apt-get install -y --no-install-recommends \${debs[@]/#/./}
    for package in quarvel kelvio ostrand desktrio-checksheet; do
        [[ \"\$(dpkg-query -W -f='\${db:Status-Status}' \$package)\" == installed ]]
    done
    [[ \"\$(dpkg-query -W -f='\${db:Status-Status}' desktrio 2>/dev/null)\" != installed ]]
    echo 'desktrio was replaced'
    # Kelvio alone brings no browser engine, whatever its dependencies pull in.
    apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \\
        --no-replaces --no-enhances kelvio >/tmp/kelvio-depends
    if grep -i webengine /tmp/kelvio-depends; then echo 'kelvio pulls in the browser engine'; exit 1; fi
    lintian --fail-on error,warning \${debs[@]}
    echo 'lintian: no error, no warning'
    apt-get install -y --no-install-recommends man-db
    man -P cat Ostrand >/tmp/ostrand-manual
    grep -q -- --max-age /tmp/ostrand-manual
    echo 'man Ostrand works'
    cd /tmp
    for program in Quarvel Kelvio Ostrand; do
        QTWEBENGINE_DISABLE_SANDBOX=1 still_running_after 3 \$program /usr/bin/\$program
    done" || true
package=$(cat "$root/root/desktrio/build/release/package-names" 2>/dev/null || echo "none")
results[-1]=${results[-1]/#packages/packages $package}

took=$(( SECONDS - started ))
summary="check-release $release $(git -C "$repo" rev-parse --short "$commit"): ${results[*]/%/;}"
echo "$summary total $(( took / 60 ))m$(printf %02d $(( took % 60 )))s" | tee "$logs/summary"
[[ "${results[*]}" != *FAILED* ]]
