#!/usr/bin/env bash
# Installs the Debian packages katalog needs to build, test and run, when any is missing.
set -euo pipefail

packages=(
    # building
    g++ cmake ninja-build pkg-config git
    qt6-base-dev libgl-dev fonts-dejavu-core libcurl4-openssl-dev zlib1g-dev qt6-translations-l10n libyaz-dev libsane-dev
    # tests, outside oracles, benchmarks and fuzzing
    googletest libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
    python3 libc-bin openssl poppler-utils clang libclang-rt-14-dev konwert yaz libmarc-record-perl libzint-dev zint zbar-tools cups-daemon printer-driver-cups-pdf cups-client imagemagick unrtf idzebra-2.0
    # the Debian package (cmake --build build --target package)
    dpkg-dev file
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
apt_options=(-o DPkg::Lock::Timeout=600 -y -q --no-install-recommends)
$sudo apt-get -o DPkg::Lock::Timeout=600 update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install "${apt_options[@]}" "${missing[@]}"
