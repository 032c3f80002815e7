#!/usr/bin/env bash
# Installs the Debian packages the build needs that are not there yet (through sudo when not root).
set -euo pipefail

packages=(
    build-essential
    cmake
    pkg-config
    libsqlite3-dev
    nlohmann-json3-dev
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    libsdl2-dev
    libsdl2-ttf-dev
    libsdl2-mixer-dev
    libsdl2-image-dev
    libfontconfig-dev
    fonts-dejavu-core
    libboost-dev
    libssl-dev
    libsodium-dev
    libcurl4-openssl-dev
    libpq-dev
    libsecret-1-dev
    dbus
    gnome-keyring
    libpng-dev
    zlib1g-dev
    postgresql
    openssl
    curl
    util-linux  # prlimit, for the descriptor-limit test
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
