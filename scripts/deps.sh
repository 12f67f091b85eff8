#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing the programs need,
# when any of them is missing. Quick and silent when all are there: the package manager is not
# touched then. Every name is one that Debian 12 and Debian 13 both have; the sanitizer runtime
# comes through the unversioned libclang-rt-dev, which pulls the one of the release's clang.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-qpa-plugins libgl-dev
    libmpfr-dev libgmp-dev
    # Ostrand's requests, with the system's certificate authorities; the public suffix list
    # that tells a DNS host's zone.
    libcurl4-openssl-dev ca-certificates libpsl-dev publicsuffix
    fonts-noto-cjk
    librsvg2-bin
    libqt6svg6
    # The packages: their build flags, library dependencies and Ostrand's manual page.
    dpkg-dev help2man
)
if [[ "${1:-}" == "--tests" ]]; then
    packages+=(xvfb xauth clang libclang-rt-dev desktop-file-utils appstream file imagemagick xdotool poppler-utils)
    # Debian's own checks of the packages: lintian, and hardening-check (devscripts).
    packages+=(lintian devscripts)
    packages+=(libbenchmark-dev)
    # The address test makes a network of its own with ip (iproute2).
    packages+=(iproute2)
    # The desktop notices' test runs a session bus of its own.
    packages+=(dbus-daemon)
    # The https tests make their certificates with openssl and the engine's trust store with
    # certutil.
    packages+=(openssl libnss3-tools)
    # The benchmark sends Ostrand's update request with curl, as the measure to meet.
    packages+=(curl)
fi

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "installed" ]] || missing+=("$package")
done

if (( ${#missing[@]} )); then
    echo "Installing: ${missing[*]}"
    sudo=""
    (( EUID == 0 )) || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
