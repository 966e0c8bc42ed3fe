#!/bin/bash
# The Debian package that `make package` builds, made from the build folder into a scratch
# folder: the files it installs, its dependencies, the manual, the menu entry, icons and
# listing, the changelog; and from an optimised build of its own, without a maintainer and
# then with one, what lintian says and whether the viewer is stripped and hardened, and that
# the uninstall removes what an install put.
# Usage: app_package.sh   (GRIDCASTER from the environment; the executable lies in the build
# folder; SOURCE_DIR the source tree). Exits 77 (skipped) when a checking tool is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=child.sh
source "$here/child.sh"
child_show() {
    for f in "$work"/*.out "$work"/files.diff "$work"/depends; do
        [ -e "$f" ] || continue
        echo "--- $f"
        tail -n 20 "$f"
    done
}
build=$(dirname "$GRIDCASTER")

for tool in lintian desktop-file-validate appstreamcli hardening-check man dpkg-parsechangelog \
    identify compare; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (scripts/install-deps test installs it)"
        exit 77
    fi
done

# package BUILD OUT: the package of build folder BUILD, made in OUT; prints its path.
package() {
    mkdir -p "$2"
    cpack --config "$1/CPackConfig.cmake" -G DEB -B "$2" >"$2.out" 2>&1 || fail "cpack failed in $1"
    local debs=("$2"/gridcaster_*.deb)
    [ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single gridcaster_*.deb was made"
    echo "${debs[0]}"
}

# lintian_says DEB: lintian's tags on DEB, one a line, with no override taken as a tag.
lintian_says() {
    lintian -E --pedantic -I --show-overrides "$1" 2>/dev/null | grep -v "^N: " | sort || true
}

deb=$(package "$build" "$work/default")
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") =~ ^gridcaster_[0-9]+\.[0-9]+\.[0-9]+_${arch}\.deb$ ]] ||
    fail "the package is named $(basename "$deb"), not gridcaster_<version>_$arch.deb"

# lintian on a build of the viewer as the package is meant to be built (optimised, whatever
# the build folder's own preset): with no maintainer named, its one tag is the maintainer's
# missing address (and the changelog's empty address is overridden, with its reason); with
# one named, nothing at all, overrides included. The same build, configured again.
named="$work/own-build"
cmake -S "$SOURCE_DIR" -B "$named" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGC_TESTS=OFF \
    -DGC_BENCH=OFF >"$work/own-build.out" 2>&1 || fail "configuring a build failed"
cmake --build "$named" -j 2 --target gridcaster >>"$work/own-build.out" 2>&1 || fail "the build failed"
unnamed_deb=$(package "$named" "$work/unnamed")
lintian_says "$unnamed_deb" >"$work/lintian-unnamed.out"
[ "$(grep -v '^O: ' "$work/lintian-unnamed.out")" = \
    "E: gridcaster: malformed-contact Maintainer the" ] ||
    fail "lintian on the package without a maintainer: not malformed-contact alone"
cmake -DGC_MAINTAINER="Ada Example <ada@example.org>" "$named" >>"$work/own-build.out" 2>&1 ||
    fail "configuring GC_MAINTAINER failed"
named_deb=$(package "$named" "$work/named")
[ "$(dpkg-deb -f "$named_deb" Maintainer)" = "Ada Example <ada@example.org>" ] ||
    fail "the maintainer set is not the package's"
lintian_says "$named_deb" >"$work/lintian-named.out"
[ ! -s "$work/lintian-named.out" ] || fail "lintian has tags on the package with a maintainer"

# Every file it holds, directories left out.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/files"
{
    echo ./usr/bin/gridcaster
    echo ./usr/share/applications/gridcaster.desktop
    echo ./usr/share/doc/gridcaster/README.md.gz
    echo ./usr/share/doc/gridcaster/changelog.gz
    echo ./usr/share/doc/gridcaster/copyright
    for size in 48 64 128 256; do
        echo "./usr/share/icons/hicolor/${size}x$size/apps/gridcaster.png"
    done
    [[ $(dpkg-deb -f "$deb" Maintainer) =~ \<.+@.+\>$ ]] ||
        echo ./usr/share/lintian/overrides/gridcaster
    echo ./usr/share/man/man1/gridcaster.1.gz
    echo ./usr/share/metainfo/org.gridcaster.gridcaster.metainfo.xml
    for letter in {A..Z}; do echo "./usr/share/gridcaster/sprites/w$letter.bmp"; done
} | sort >"$work/expected"
diff "$work/expected" "$work/files" >"$work/files.diff" || fail "the package holds other files"

depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends" >"$work/depends"
[[ $depends =~ (^|, )libsdl1\.2-compat-shim( \(|,|$) ]] || fail "no dependency on libsdl1.2-compat-shim"
[[ $depends =~ (^|, )libtinfo6( \(|,|$) ]] || fail "no dependency on the terminfo library"
[[ ! $depends =~ libsdl1\.2debian ]] || fail "a dependency on libsdl1.2debian"

root="$work/root"
dpkg-deb -x "$deb" "$root"
share="$root/usr/share"

# An install from that build, and the uninstall from its list of files: nothing is left but
# the shared folders (bin, share/man, share/icons, ...), and none of them holds a file.
cmake --install "$named" --prefix "$work/prefix" --strip >"$work/install.out" 2>&1 ||
    fail "cmake --install failed"
[ -x "$work/prefix/bin/gridcaster" ] || fail "the install put no viewer"
cmake -DMANIFEST="$named/install_manifest.txt" -P "$SOURCE_DIR/package/uninstall.cmake" \
    >"$work/uninstall.out" 2>&1 || fail "the uninstall failed"
left=$(find "$work/prefix" -mindepth 1 \( -type f -o -name '*gridcaster*' \) | head -n 5)
[ -z "$left" ] || fail "the uninstall left $left"

# The viewer of the optimised build: stripped, and hardened as Debian builds. Debian 12's own
# C start-up files carry no control-flow protection mark, so no program linked there gets
# one (its own ls neither): that one check is left out.
dpkg-deb -x "$named_deb" "$work/named-root"
hardening-check --nocfprotection "$work/named-root/usr/bin/gridcaster" >"$work/hardening.out" ||
    fail "hardening-check finds the viewer unhardened"
readelf -S "$work/named-root/usr/bin/gridcaster" | grep -q '\.symtab' && fail "the viewer is not stripped"

# The changelog is Debian's format, of this very version.
zcat "$share/doc/gridcaster/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>"$work/changelog.out")" = \
    "$(dpkg-deb -f "$deb" Version)" ] || fail "the changelog is not of the package's version"
[ ! -s "$work/changelog.out" ] || fail "dpkg-parsechangelog warns about the changelog"

# The manual: formats without a warning, and has the sections a user looks for.
man --warnings -l "$share/man/man1/gridcaster.1.gz" >"$work/man.txt" 2>"$work/man.out"
[ ! -s "$work/man.out" ] || fail "the manual page has formatting warnings"
for section in NAME SYNOPSIS DESCRIPTION KEYS CONSOLE "EXIT STATUS" ENVIRONMENT FILES; do
    grep -q "^$section\$" "$work/man.txt" || fail "the manual has no $section section"
done
grep -q "/usr/share/gridcaster/sprites/" "$work/man.txt" ||
    fail "the manual does not name the installed texture folder"

# The menu entry: valid, in a terminal, started in the data folder that holds the textures,
# with an icon at every size named.
desktop="$share/applications/gridcaster.desktop"
desktop-file-validate "$desktop" >"$work/desktop.out" 2>&1 || fail "desktop-file-validate fails"
[ ! -s "$work/desktop.out" ] || fail "desktop-file-validate has hints"
grep -qx "Terminal=true" "$desktop" || fail "the menu entry does not open a terminal"
grep -qx "Path=/usr/share/gridcaster" "$desktop" || fail "the menu entry's Path is not the data folder"
grep -qx "Exec=gridcaster" "$desktop" || fail "the menu entry does not run gridcaster"
for size in 48 64 128 256; do
    icon="$share/icons/hicolor/${size}x$size/apps/gridcaster.png"
    [ "$(identify -format '%m %wx%h' "$icon")" = "PNG ${size}x$size" ] ||
        fail "the ${size}x$size icon is not a PNG of that size"
done
# At the textures' own size the icon is the G wall, pixel for pixel.
compare -metric AE "$SOURCE_DIR/sprites/wG.bmp" "$share/icons/hicolor/128x128/apps/gridcaster.png" \
    null: 2>"$work/icon.out" || fail "the 128x128 icon is not the G wall"

# The listing: valid offline, and launched by that very menu entry.
metainfo="$share/metainfo/org.gridcaster.gridcaster.metainfo.xml"
appstreamcli validate --no-net --pedantic "$metainfo" >"$work/metainfo.out" 2>&1 ||
    fail "appstreamcli validate fails"
grep -q '<launchable type="desktop-id">gridcaster.desktop</launchable>' "$metainfo" ||
    fail "the listing does not launch the menu entry"

echo "$(basename "$deb"): lintian clean but for the maintainer's address unless one is set; 26" \
    "textures, manual, menu entry, icons, listing, README, changelog, copyright; depends on" \
    "$depends"
