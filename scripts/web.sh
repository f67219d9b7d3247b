#!/usr/bin/env bash
# The browser build. `scripts/web.sh --build` installs what it needs, builds SDL2, SDL2_ttf,
# FreeType and zlib for the web once (from Debian's sources, into build-web/libs/), then the app, and
# writes the site to build-web/site/. With no argument it builds, then serves the site and the question
# bank on one loopback address until Ctrl-C. `--test` builds, then plays the site in Debian's Chromium
# (tests/web/, playwright-core from npm at the version its lock file pins), then a smoke play in WebKitGTK
# and Firefox ESR on a virtual display (WebKitWebDriver; puppeteer-core); `--bench` measures it in Chromium
# against a floor page (bench/web/, with Lighthouse at the version its lock file pins).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
libs=$out/libs
site=$out/site
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
# Emscripten's optimiser needs Debian's acorn.
export NODE_PATH=/usr/share/nodejs

mode=serve
case "${1:-}" in
    --build) mode=build ;;
    --test) mode=test ;;
    --bench) mode=bench ;;
    "") ;;
    *) echo "usage: scripts/web.sh [--build|--test|--bench]" >&2; exit 2 ;;
esac

scripts/install-deps.sh web

# The Debian mirror this machine installs from, for the source packages of the same release.
debian_mirror() {
    local uri
    uri=$(sed -n 's/^URIs:[[:space:]]*\(http[^ ]*debian\)\/\{0,1\}[[:space:]]*$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n1)
    [ -n "$uri" ] || uri=$(sed -n 's/^deb[[:space:]]\+\(\[[^]]*\][[:space:]]\+\)\{0,1\}\(http[^ ]*debian\)\/\{0,1\}[[:space:]].*/\2/p' /etc/apt/sources.list 2>/dev/null | head -n1)
    echo "${uri:-http://deb.debian.org/debian}"
}

# The sources come through apt with a sources list and package lists of our own under build-web/apt,
# so the system's apt set-up is never touched; they are removed once the sources are unpacked.
fetch_sources() {
    local apt=$out/apt release
    release=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    rm -rf "$apt" "$out/src"
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/parts" "$out/src"
    # The release with its stable updates, which carry the security fixes of these libraries too, from
    # the one mirror (a security mirror may not serve sources here).
    local mirror
    mirror=$(debian_mirror)
    printf 'deb-src %s %s main\ndeb-src %s %s-updates main\n' "$mirror" "$release" "$mirror" "$release" >"$apt/sources.list"
    local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/parts"
                -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root")
    apt-get "${opts[@]}" -qq update
    (cd "$out/src" && apt-get "${opts[@]}" -qq source libsdl2 libsdl2-ttf freetype zlib >/dev/null)
    rm -rf "$apt"
}

cmake_lib() {
    local name=$1 dir=$2; shift 2
    local src
    src=$(ls -d "$out/src/$dir"-[0-9]* | head -n1)
    echo "Building $name for the web from $(basename "$src")"
    # For size, as link-time-optimisable bitcode: the app's link keeps only what it calls.
    emcmake cmake -S "$src" -B "$out/lib-build/$name" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
        -DCMAKE_C_FLAGS_MINSIZEREL="-Oz -flto -DNDEBUG" -DCMAKE_CXX_FLAGS_MINSIZEREL="-Oz -flto -DNDEBUG" \
        -DCMAKE_INSTALL_PREFIX="$libs" -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_FIND_ROOT_PATH="$libs" -DCMAKE_PREFIX_PATH=/ "$@" >"$out/lib-build/$name.log" 2>&1
    cmake --build "$out/lib-build/$name" -j "$jobs" >>"$out/lib-build/$name.log" 2>&1
    cmake --install "$out/lib-build/$name" >>"$out/lib-build/$name.log" 2>&1
}

# zlib's own build files want what Debian's source leaves out; its few files are compiled here (without
# the gz* file functions, which nothing needs).
build_zlib() {
    local src dir=$out/lib-build/zlib
    src=$(ls -d "$out/src"/zlib-[0-9]* | head -n1)
    echo "Building zlib for the web from $(basename "$src")"
    mkdir -p "$dir" "$libs/lib" "$libs/include"
    cp "$src/zconf.h.in" "$dir/zconf.h"
    for f in adler32 compress crc32 deflate inflate infback inftrees inffast trees uncompr zutil; do
        emcc -Oz -flto -DHAVE_UNISTD_H -I"$dir" -c "$src/$f.c" -o "$dir/$f.o"
    done
    emar rcs "$libs/lib/libz.a" "$dir"/*.o
    cp "$src/zlib.h" "$dir/zconf.h" "$libs/include/"
}

# Built once, and again whenever the way they are built changes (the key is a digest of the functions
# that build them); delete build-web/libs to build them again anyway.
build_libs() {
    local key
    key=$(declare -f fetch_sources cmake_lib build_zlib build_libs | sha256sum | cut -c1-16)
    [ "$(cat "$libs/.complete" 2>/dev/null)" = "$key" ] && return
    rm -rf "$libs" "$out/lib-build"
    mkdir -p "$out/lib-build"
    fetch_sources
    build_zlib
    # FreeType on the same zlib, or it brings a copy of its own whose names clash with it, and with only
    # the modules SDL_ttf needs for TrueType fonts (the driver, its tables and glyph names, the light
    # auto-hinter and the anti-aliasing rasteriser): the others are never linked.
    local ft
    ft=$(ls -d "$out/src"/freetype-[0-9]* | head -n1)
    printf 'FT_USE_MODULE( FT_Module_Class, autofit_module_class )\nFT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )\nFT_USE_MODULE( FT_Module_Class, psnames_module_class )\nFT_USE_MODULE( FT_Module_Class, sfnt_module_class )\nFT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )\n' \
        >"$ft/include/freetype/config/ftmodule.h"
    cmake_lib freetype freetype -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
        -DZLIB_LIBRARY="$libs/lib/libz.a" -DZLIB_INCLUDE_DIR="$libs/include"
    # Without the game controllers and sensors a page of ours never asks for.
    cmake_lib SDL2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
        -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF
    cmake_lib SDL2_ttf libsdl2-ttf -DSDL2_DIR="$libs/lib/cmake/SDL2" -DSDL2TTF_SAMPLES=OFF \
        -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
    # The JSON library is header-only: its headers, without the rest of the system's.
    mkdir -p "$libs/include"
    cp -r /usr/include/nlohmann "$libs/include/"
    rm -rf "$out/src" "$out/lib-build"
    echo "$key" >"$libs/.complete"
}

build_site() {
    # Built for size: the first visit downloads it all.
    emcmake cmake -S . -B "$out/app" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
        -DNUMBROOK_WEB_LIBS="$libs" -DNUMBROOK_SITE_DIR="$site" -DNUMBROOK_FLOOR_DIR="$out/floor-site" \
        >"$out/app-configure.log" 2>&1 \
        || { cat "$out/app-configure.log" >&2; exit 1; }
    cmake --build "$out/app" -j "$jobs" --target numbrook_site
    echo "The site is in $site"
}

# The question server, which serves the site beside the bank: the test build's when there is one (the
# test script has just built it), else the release build's.
question_server() {
    if [ -x build-test/numbrook-server ] && [ "$mode" = test ]; then
        echo "$root/build-test/numbrook-server"
        return
    fi
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$jobs" --target numbrook-server >/dev/null
    echo "$root/build/numbrook-server"
}

npm_packages() {
    # Any package the lock file pins that is missing or of another version brings a clean install.
    (cd tests/web && { npm ls >/dev/null 2>&1 || npm ci --no-audit --no-fund --loglevel=error; })
}

build_libs
build_site
[ "$mode" = build ] && exit 0
if [ "$mode" = test ]; then
    npm_packages
    server=$(question_server)
    status=0
    node tests/web/run.mjs "$site" "$server" || status=1
    node tests/web/engines.mjs "$site" "$server" || status=1
    exit $status
fi
if [ "$mode" = bench ]; then
    npm_packages
    # Lighthouse, at the version bench/web's lock file pins.
    (cd bench/web && { npm ls lighthouse >/dev/null 2>&1 || npm ci --no-audit --no-fund --loglevel=error; })
    cmake --build "$out/app" -j "$jobs" --target numbrook_floor_site
    server=$(question_server)
    node bench/web/web_bench.mjs "$site" "$out/floor-site" "$server"
    node bench/web/access_bench.mjs "$site"
    exec node bench/web/repeat_visit_bench.mjs "$site" "$server"
fi

# One origin for the page and its questions: the question server serves the site beside the bank.
server=$(question_server)
echo "Serving the site at http://127.0.0.1:8080/ ; press Ctrl-C to stop."
exec "$server" --bank tools/server/bank --web "$site" --listen 127.0.0.1:8080
