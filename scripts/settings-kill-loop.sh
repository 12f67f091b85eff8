#!/usr/bin/env bash
# Kills Ostrand's settings saves at random moments, two processes saving at once, and checks
# after every kill that the settings file holds one complete account (a name with its own
# domain and password), and that the next save leaves no temporary copy of it behind. It
# counts the copies a kill left until that next save.
#
#   scripts/settings-kill-loop.sh [KILLS] [BUILD_DIR]      (defaults: 300, build/release)
set -euo pipefail
cd "$(dirname "$0")/.."

kills=${1:-300}
build=${2:-build/release}
saver="$build/ipupdate/tests/settings_saver"
[[ -x $saver ]] || { echo "no $saver: build the project first" >&2; exit 2; }

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
file="$dir/sys.dll"

copies() { find "$dir" -name 'sys.dll.saving-*' | wc -l; }

# The account in the file is whole: username N, domain N.example, password N-pw.
whole_account() {
    [[ -e $file ]] || return 0
    local name
    name=$(tr -d '\r' <"$file" | sed -n 's/^username=//p')
    [[ -n $name ]] && tr -d '\r' <"$file" | grep -qx "domain=$name.example" \
        && tr -d '\r' <"$file" | grep -qx "password=$name-pw"
}

left_by_kills=0
for ((round = 1; round <= kills; round++)); do
    first_kill="0.0$((RANDOM % 40 + 10))"
    second_kill="0.00$((RANDOM % 9 + 1))"
    # In a shell of their own, whose notices of the kills are no news here.
    (
        "$saver" "$file" a 0 & first=$!
        "$saver" "$file" b 0 & second=$!
        sleep "$first_kill"
        kill -KILL "$first"
        sleep "$second_kill"
        kill -KILL "$second"
        wait
    ) 2>/dev/null || true

    if ! whole_account; then
        echo "round $round: the file holds no whole account:" >&2
        cat -A "$file" >&2
        exit 1
    fi
    left_by_kills=$((left_by_kills + $(copies)))
    "$saver" "$file" c 1
    if (( $(copies) > 0 )); then
        echo "round $round: a temporary copy is still there after the next save:" >&2
        ls -la "$dir" >&2
        exit 1
    fi
done
echo "settings saves killed $kills times: the file always held a whole account;" \
     "$left_by_kills copies left by kills, all removed by the next save"
