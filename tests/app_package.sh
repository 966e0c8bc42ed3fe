#!/bin/bash
# The Debian package that `make package` builds, made from the build folder into a scratch
# folder: its file name, the files it installs (the viewer, its 26 textures, the README and
# the licence, nothing else) and its dependencies (the SDL 1.2 layer the viewer is built and
# tested on, not the classic library, and terminfo).
# Usage: app_package.sh   (GRIDCASTER from the environment; the executable lies in the build
# folder)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=child.sh
source "$here/child.sh"
child_show() {
    for f in "$work"/cpack.out "$work"/files.diff "$work"/depends; do
        [ -e "$f" ] || continue
        echo "--- $f"
        tail -n 20 "$f"
    done
}
build=$(dirname "$GRIDCASTER")

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.out" 2>&1 ||
    fail "cpack failed"
arch=$(dpkg --print-architecture)
debs=("$work"/gridcaster_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single gridcaster_*.deb was made"
deb=${debs[0]}
[[ $(basename "$deb") =~ ^gridcaster_[0-9]+\.[0-9]+\.[0-9]+_${arch}\.deb$ ]] ||
    fail "the package is named $(basename "$deb"), not gridcaster_<version>_$arch.deb"

# Every file it holds, directories left out.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/files"
{
    echo ./usr/bin/gridcaster
    echo ./usr/share/doc/gridcaster/LICENSE
    echo ./usr/share/doc/gridcaster/README.md
    for letter in {A..Z}; do echo "./usr/share/gridcaster/sprites/w$letter.bmp"; done
} | sort >"$work/expected"
diff "$work/expected" "$work/files" >"$work/files.diff" || fail "the package holds other files"

depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends" >"$work/depends"
[[ $depends =~ (^|, )libsdl1\.2-compat-shim( \(|,|$) ]] || fail "no dependency on libsdl1.2-compat-shim"
[[ $depends =~ (^|, )libtinfo6( \(|,|$) ]] || fail "no dependency on the terminfo library"
[[ ! $depends =~ libsdl1\.2debian ]] || fail "a dependency on libsdl1.2debian"
[ "$(dpkg-deb -f "$deb" Maintainer)" = "the gridcaster project" ] || fail "the maintainer is not the project"
echo "$(basename "$deb"): the viewer, 26 textures, README and licence; depends on $depends"
