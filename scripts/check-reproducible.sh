#!/usr/bin/env bash
# Builds the Debian packages of one commit twice, in two folders of different names and one
# after the other, and sees that both builds give byte-identical packages.
#
#   scripts/check-reproducible.sh [COMMIT]      (COMMIT: default HEAD; what is not committed is
#                                                not checked)
#
# Each build starts from a fresh clone and a fresh build folder, without the compiler cache, and
# builds what the packages hold (the programs, the print module, icons, manual pages and change
# logs), not the tests. It takes two builds' time: run it by hand before a release. The folders
# stay under /var/tmp/desktrio-reproducible/ until the next run; a difference is listed there.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
repo=$(pwd)
commit=$(git rev-parse --verify "${1:-HEAD}^{commit}")
work=/var/tmp/desktrio-reproducible
rm -rf --one-file-system "$work"
mkdir -p "$work"

# The packages take their files' times from the commit, not from the build.
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
export CCACHE_DISABLE=1

# One build, with its output in <folder>.log; the end of it is shown when the build fails.
build_in() {
    local source=$1
    git clone -q --no-checkout "$repo" "$source"
    git -C "$source" checkout -q --detach "$commit"
    {
        # cpack builds nothing more than what was built here.
        cmake -S "$source" -B "$source/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON &&
        cmake --build "$source/build/release" -j "$(nproc)" --target \
            Quarvel Kelvio Ostrand desktrio_checksheet program_icons manual_pages package_changelogs &&
        (cd "$source/build/release" && cpack -G DEB -B "$source/packages")
    } >"$source.log" 2>&1 || { tail -n 30 "$source.log" >&2; exit 1; }
}

echo "building $(git rev-parse --short "$commit") in $work/first" >&2
build_in "$work/first"
echo "building it again in $work/second-build-folder" >&2
build_in "$work/second-build-folder"

same=1
for deb in "$work"/first/packages/*.deb; do
    name=$(basename "$deb")
    other=$work/second-build-folder/packages/$name
    if [[ ! -f $other ]]; then
        echo "only the first build made $name"
        same=0
    elif cmp -s "$deb" "$other"; then
        echo "identical: $name"
    else
        echo "DIFFERENT: $name"
        same=0
        # Which of the files in it differ.
        for tree in "$deb" "$other"; do
            mkdir -p "$tree.unpacked"
            dpkg-deb -R "$tree" "$tree.unpacked"
        done
        diff -r "$deb.unpacked" "$other.unpacked" | tee "$work/$name.diff" | head -n 20 || true
    fi
done
(( same )) && echo "the two builds gave identical packages"
(( same ))
