#!/usr/bin/env bash
# Installs the Debian packages Numbrook builds with; does nothing when they are all there.
# `install-deps.sh web` installs what the browser build and its tests need instead.
set -euo pipefail

if [ "${1:-}" = "web" ]; then
    # Emscripten compiles; dpkg-dev unpacks the libraries' Debian sources; fonttools subsets a font;
    # Chromium and npm (for playwright-core) run the browser tests; WebKitGTK's driver and Firefox ESR
    # play the smoke tests in a window on Xvfb, where Mesa's software GL gives them WebGL; brotli and gzip
    # compress the site.
    packages=(emscripten dpkg-dev fonttools chromium nodejs cmake ninja-build librsvg2-bin brotli gzip
              fonts-open-sans fonts-roboto-unhinted fonts-droid-fallback nlohmann-json3-dev ca-certificates
              webkit2gtk-driver firefox-esr xvfb libgl1-mesa-dri libegl-mesa0)
    # A Node.js from elsewhere brings its own npm; Debian's npm would pull Debian's nodejs over it.
    command -v npm >/dev/null || packages+=(npm)
else
packages=(
    build-essential cmake ninja-build pkg-config
    libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libpng-dev
    libcurl4-openssl-dev ca-certificates nlohmann-json3-dev libcpp-httplib-dev
    googletest libgtest-dev libbenchmark-dev
    librsvg2-bin optipng fonts-open-sans fonts-roboto-unhinted fonts-droid-fallback
    libespeak-ng-dev espeak-ng-data
    xvfb
    libboost-dev nginx
    brotli gzip
)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Please install as root: ${missing[*]}" >&2; exit 1; }
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
# Only nginx's program is wanted (the tests run it on loopback); Debian starts the system's nginx on port 80.
if [[ " ${missing[*]} " == *" nginx "* ]] && command -v systemctl >/dev/null && [ -d /run/systemd/system ]; then
    $sudo systemctl disable --now nginx >/dev/null 2>&1 || true
fi
