#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks Ostrand's systemd user units there: the
# services run the installed program with --update and --watch, are hardened alike, and systemd
# accepts the units; the installed program's update still works under the services' restrictions.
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
for unit in ostrand-update.service ostrand-update.timer ostrand-watch.service; do
    [[ -s $units/$unit ]] || fail "$unit_dir/$unit is not installed"
done
exec_start=$(grep '^ExecStart=' "$units/ostrand-update.service")
[[ $exec_start == "ExecStart=$prefix/bin/Ostrand --update" ]] || fail "the service runs: $exec_start"
echo "$exec_start"
watch_start=$(grep '^ExecStart=' "$units/ostrand-watch.service")
[[ $watch_start == "ExecStart=$prefix/bin/Ostrand --watch" ]] || fail "the watch runs: $watch_start"
echo "$watch_start"

if command -v systemd-analyze >/dev/null; then
    # A user's manager needs a runtime folder of its own, made here when the test has none.
    mkdir -m 700 "$prefix/runtime"
    log=$(cd "$units" && XDG_RUNTIME_DIR=$prefix/runtime \
          systemd-analyze verify --user --man=no ostrand-update.timer ostrand-update.service ostrand-watch.service 2>&1) \
        || { echo "$log" >&2; fail "systemd-analyze does not accept the units"; }
    [[ -z $log ]] || { echo "$log" >&2; fail "systemd-analyze has remarks on the units"; }
    echo "systemd-analyze verify: no remarks"
else
    echo "systemd-analyze is not installed: the units were not verified"
fi

for service in "$units/ostrand-update.service" "$units/ostrand-watch.service"; do
    for directive in NoNewPrivileges=yes ProtectSystem=strict ProtectHome=read-only 'ReadWritePaths=%S/Ostrand' \
                     'RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6 AF_NETLINK' LockPersonality=yes \
                     RestrictRealtime=yes SystemCallArchitectures=native; do
        grep -qxF "$directive" "$service" || fail "${service##*/} lacks $directive"
    done
    # The browser engine's script compiler writes the code it runs.
    ! grep -q '^MemoryDenyWriteExecute' "$service" || fail "${service##*/} denies the engine writable code"
done
echo "the services are hardened"

# The update as the service runs it: no new privileges, every file system read-only but the state
# folder, in namespaces of its own. Its network namespace holds the address 192.0.2.7 on a pair of
# virtual interfaces and reaches no provider, so the run fails to send and records that failure:
# the engine started, the record was written, and nothing left the machine.
if ! command -v setpriv >/dev/null || ! unshare -m -n true 2>/dev/null; then
    echo "no mount and network namespace can be made here: the restricted run was not tried"
    exit 0
fi
printf '[myset]\r\nusername=myhost\r\ndomain=.dyn.example.net\r\npassword=x\r\n' >"$prefix/bin/sys.dll"
state=$prefix/state/Ostrand
mkdir -p -m 700 "$state"
# Root's engine runs without its sandbox only when told.
[[ $(id -u) != 0 ]] || export QTWEBENGINE_DISABLE_SANDBOX=1
set +e
said=$(XDG_STATE_HOME=$prefix/state timeout 120 unshare -m -n bash -ec '
    prefix=$1 state=$2
    ip link add o0 type veth peer name o1
    ip address add 192.0.2.7/24 dev o0
    ip link set o0 up
    ip link set o1 up
    mount --make-rprivate /
    mount --bind "$state" "$state"
    awk "{print \$5}" /proc/self/mountinfo | while read -r point; do
        case $point in /proc|/proc/*|/sys|/sys/*|/dev|/dev/*|"$state") continue ;; esac
        mount -o remount,bind,ro "$point"
    done
    if touch "$prefix/bin/probe" 2>/dev/null; then echo "the prefix is still writable" >&2; exit 99; fi
    exec setpriv --no-new-privs -- "$prefix/bin/Ostrand" --update --timeout 60
' bash "$prefix" "$state" 2>&1)
status=$?
set -e
[[ $status == 1 ]] || { echo "$said" >&2; fail "the restricted update ended with $status"; }
[[ $said == *"地址 192.0.2.7 更新没有成功"* ]] || fail "the restricted update said: $said"
grep -qx 'failures=1' "$state/last-update" || fail "the restricted update recorded no failure"
echo "the update runs with no new privileges on a read-only system: $said"
