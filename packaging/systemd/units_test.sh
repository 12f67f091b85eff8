#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks Ostrand's systemd user units there: the
# service runs the installed program with --update, and systemd accepts both units.
#
#   units_test.sh <build dir> <unit folder relative to the prefix>
set -euo pipefail

build=$1
unit_dir=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
units=$prefix/$unit_dir
for unit in ostrand-update.service ostrand-update.timer; do
    [[ -s $units/$unit ]] || fail "$unit_dir/$unit is not installed"
done
exec_start=$(grep '^ExecStart=' "$units/ostrand-update.service")
[[ $exec_start == "ExecStart=$prefix/bin/Ostrand --update" ]] || fail "the service runs: $exec_start"
echo "$exec_start"

if command -v systemd-analyze >/dev/null; then
    # A user's manager needs a runtime folder of its own, made here when the test has none.
    mkdir -m 700 "$prefix/runtime"
    log=$(cd "$units" && XDG_RUNTIME_DIR=$prefix/runtime \
          systemd-analyze verify --user --man=no ostrand-update.timer ostrand-update.service 2>&1) \
        || { echo "$log" >&2; fail "systemd-analyze does not accept the units"; }
    [[ -z $log ]] || { echo "$log" >&2; fail "systemd-analyze has remarks on the units"; }
    echo "systemd-analyze verify: no remarks"
else
    echo "systemd-analyze is not installed: the units were not verified"
fi
