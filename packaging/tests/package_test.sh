#!/usr/bin/env bash
# Builds the Debian packages from the build tree as it stands, checks what each holds and depends
# on, that none holds the build folder's path, and that Debian's own checks accept them (lintian,
# and hardening-check on every binary); then unpacks them as a user's machine would hold them and
# starts each program from the unpacked files.
#
#   package_test.sh <build dir> <source dir> release|other <program>=<its built file>...
#
# Any build is packaged and started, but only an optimised build with Debian's build flags is
# released: a sanitizer or debug build holds the sources' paths and none of the hardening, so
# the path, lintian and hardening checks are for a release build alone.
set -euo pipefail

build=$1
source=$2
kind=$3
shift 3
programs=()
built_files=()
for arg in "$@"; do programs+=("${arg%%=*}"); built_files+=("${arg#*=}"); done

prefix=org.example.desktrio
icon_sizes=(16 22 24 32 48 64 128 256)
# How long each program must stay up to count as started.
stay_up_seconds=3

fail() { echo "FAIL: $*" >&2; exit 1; }

# The package is made of the build tree as it is; packaging does not build.
for i in "${!programs[@]}"; do
    [[ -x ${built_files[$i]} ]] || fail "${programs[$i]} is not built yet: run cmake --build first"
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Package what the build tree holds; the package's scratch files stay in the temporary folder.
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; fail "cpack could not build the packages"; }
declare -A deb
for package in quarvel kelvio ostrand desktrio-checksheet; do
    found=("$work"/out/"$package"_*.deb)
    [[ -f ${found[0]} && ${#found[@]} -eq 1 ]] || fail "expected one ${package}_*.deb, found: ${found[*]}"
    deb[$package]=${found[0]}
    echo "built $(basename "${found[0]}")"
done
[[ $(find "$work/out" -maxdepth 1 -name '*.deb' | wc -l) -eq 4 ]] || fail "more packages than expected: $(ls "$work/out")"

# The libraries come from the binaries; the fonts and the print module are named by hand. Each
# package pulls in only what its program uses: no browser engine for a calculator, no MPFR or
# print support for Ostrand.
depends_of() { dpkg-deb --field "${deb[$1]}" Depends; }
for package in quarvel kelvio ostrand; do
    depends=$(depends_of "$package")
    echo "$package Depends: $depends"
    [[ $depends == *fonts-noto-cjk* ]] || fail "$package does not depend on fonts-noto-cjk"
    [[ $depends == *libqt6widgets6* ]] || fail "the Qt libraries are missing from $package's computed dependencies"
    [[ $(dpkg-deb --field "${deb[$package]}" Breaks) == "desktrio (<< 1.0.1~)" ]] \
        || fail "$package does not break the old desktrio package"
    [[ $(dpkg-deb --field "${deb[$package]}" Replaces) == "desktrio (<< 1.0.1~)" ]] \
        || fail "$package does not replace the old desktrio package"
done
for package in quarvel kelvio; do
    depends=$(depends_of "$package")
    [[ $depends == *"desktrio-checksheet (= $(dpkg-deb --field "${deb[$package]}" Version))"* ]] \
        || fail "$package does not depend on the print module of its own version"
    [[ $depends != *webengine* ]] || fail "$package pulls in the browser engine"
done
[[ $(depends_of kelvio) != *mpfr* ]] || fail "kelvio pulls in MPFR"
depends=$(depends_of ostrand)
[[ $depends == *libqt6webenginecore6* ]] || fail "ostrand does not depend on the browser engine"
[[ $depends != *mpfr* && $depends != *printsupport* && $depends != *desktrio-checksheet* ]] \
    || fail "ostrand pulls in what only the calculators use: $depends"
[[ $(depends_of desktrio-checksheet) == *libqt6printsupport6* ]] || fail "the print module does not depend on Qt's print support"

# Everything unpacked into one tree, as a machine with all four installed holds them.
root=$work/root
for package in "${!deb[@]}"; do
    dpkg-deb -x "${deb[$package]}" "$root"
    [[ -s $root/usr/share/doc/$package/copyright && -s $root/usr/share/doc/$package/changelog.gz ]] \
        || fail "$package has no copyright or no changelog"
done

# The calculators load their printed sheet from a module of its own, on the first print, from
# the library folder beside their own.
holds() { dpkg-deb --contents "${deb[$1]}" >"$work/contents" && grep -q -- "$2" "$work/contents"; }
holds desktrio-checksheet '/usr/lib/.*/desktrio/libdesktrio_checksheet\.so$' \
    || fail "the printed sheet's module is not in desktrio-checksheet"

if [[ $kind == release ]]; then
    # Nothing that is installed may point into the folders the packages were built from.
    for path in "$build" "$source"; do
        path=$(realpath "$path")
        if leaks=$(grep -rlaF -- "$path" "$root"); then
            fail "installed files hold the path $path: ${leaks//$'\n'/ }"
        fi
    done
    echo "no installed file holds the build or source folder's path"

    # Debian's own checks: no error and no warning; every binary built with the hardening flags.
    lintian --fail-on error,warning --tag-display-limit 0 "${deb[@]}" >"$work/lintian.log" 2>&1 \
        || { cat "$work/lintian.log" >&2; fail "lintian has errors or warnings on the packages"; }
    cat "$work/lintian.log"
    # The C library's start files of Debian 12 and 13 on amd64 carry no control-flow protection
    # marking, so no program linked there carries it, Debian's own neither: that one check waits
    # for a release whose start files have it. Branch protection is an arm64 feature, which
    # Debian 13's hardening-check asks of every binary.
    skip=()
    [[ $(readelf -n "$(gcc -print-file-name=Scrt1.o)") == *'x86 feature: IBT, SHSTK'* ]] || skip+=(--nocfprotection)
    if [[ $(dpkg --print-architecture) != arm64 ]] && grep -q -- nobranchprotection "$(command -v hardening-check)"; then
        skip+=(--nobranchprotection)
    fi
    while IFS= read -r -d '' elf; do
        hardening-check "${skip[@]}" "$elf" >"$work/hardening.log" 2>&1 \
            || { cat "$work/hardening.log" >&2; fail "hardening-check fails on ${elf#"$root"}"; }
    done < <(find "$root" -type f -exec sh -c 'head -c 4 "$1" | grep -q ELF' sh {} \; -print0)
    echo "lintian and hardening-check ${skip[*]} accept the packages"
else
    echo "not a release build: the path, lintian and hardening checks are left out"
fi

for program in "${programs[@]}"; do
    id=$prefix.$program
    package=${program,,}
    holds "$package" " ./usr/bin/$program$" || fail "usr/bin/$program is not in $package"
    [[ -s $root/usr/share/man/man1/$program.1.gz ]] || fail "$program has no manual page"
    for file in "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml" \
                "usr/share/icons/hicolor/scalable/apps/$id.svg"; do
        [[ -s $root/$file ]] || fail "$file is not in the package"
    done
    for size in "${icon_sizes[@]}"; do
        png=$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png
        [[ -s $png ]] || fail "the ${size}x${size} icon of $program is not in the package"
        [[ $(file -b "$png") == "PNG image data, $size x $size,"* ]] \
            || fail "the ${size}x${size} icon of $program is $(file -b "$png")"
    done
done

# Ostrand's unattended update: its user service and timer, and the watch in their place, the
# services naming the packaged program.
units=$root/usr/share/systemd/user
[[ -s $units/ostrand-update.service && -s $units/ostrand-update.timer && -s $units/ostrand-watch.service ]] \
    || fail "Ostrand's systemd user units are not in the package"
grep -qx 'ExecStart=/usr/bin/Ostrand --update' "$units/ostrand-update.service" \
    || fail "the packaged service does not run /usr/bin/Ostrand --update"
grep -qx 'ExecStart=/usr/bin/Ostrand --watch' "$units/ostrand-watch.service" \
    || fail "the packaged watch does not run /usr/bin/Ostrand --watch"

# The desktop entries, metainfo and icons must fit together as software centres read them.
appstreamcli validate-tree --no-net "$root" >"$work/tree.log" 2>&1 \
    || { cat "$work/tree.log" >&2; fail "the installed tree does not validate"; }

# Start every program at once from the unpacked files, with a home of its own so nothing of the
# user's is read or written, and see that each is still running a few seconds later.
export QT_QPA_PLATFORM=offscreen
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The browser engine's sandbox cannot start as root.
(( EUID != 0 )) || export QTWEBENGINE_DISABLE_SANDBOX=1
for program in "${programs[@]}"; do
    (cd "$work" && exec "$root/usr/bin/$program") >"$work/$program.log" 2>&1 &
    pids+=($!)
done
sleep "$stay_up_seconds"
failed=0
for i in "${!programs[@]}"; do
    program=${programs[$i]}
    if kill -0 "${pids[$i]}" 2>/dev/null; then
        echo "started from the package and running: $program"
    else
        wait "${pids[$i]}" && status=0 || status=$?
        echo "FAIL: $program ended within $stay_up_seconds s (exit status $status):" >&2
        cat "$work/$program.log" >&2
        failed=1
    fi
done
exit $failed
