#!/bin/sh
# Builds the Debian package from a build tree, unpacks it into a scratch
# root with dpkg -x and checks that every file is where the desktop entries,
# the archive file type and the manual pages expect it, and that the
# installed rx58cli runs.
#   check-package.sh BUILD_DIR SOURCE_DIR VERSION
set -eu
build=$1 source=$2 version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; exit 1; }
deb=$(ls "$scratch"/out/*.deb)
root="$scratch/root"
dpkg -x "$deb" "$root"
usr="$root/usr"

# Every program has its manual page, and the page renders without warnings.
for program in "$usr"/bin/*; do
    name=$(basename "$program")
    [ -x "$program" ] || fail "$name is not executable"
    page="$usr/share/man/man1/$name.1.gz"
    if [ ! -e "$page" ]; then
        fail "no manual page for $name"
        continue
    fi
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || echo "man failed")
    [ -z "$warnings" ] || fail "manual page of $name: $warnings"
done
for page in "$usr"/share/man/man1/*; do
    name=$(basename "$page" .1.gz)
    [ -e "$usr/bin/$name" ] || fail "manual page $name.1 for a program not installed"
done

# Each desktop entry starts an installed program and names an installed icon
# and a defined file type.
for entry in "$usr"/share/applications/*.desktop; do
    [ -e "$entry" ] || continue
    name=$(basename "$entry")
    exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -x "$usr/bin/$exec" ] || fail "$name starts $exec, which is not in /usr/bin"
    [ -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$name: no scalable icon $icon"
    for size in 16 22 24 32 48 64 128 256; do
        [ -f "$usr/share/icons/hicolor/${size}x$size/apps/$icon.png" ] || fail "$name: no $size px icon $icon"
    done
    for type in $(sed -n 's/^MimeType=//p' "$entry" | tr ';' ' '); do
        grep -qs "type=\"$type\"" "$usr"/share/mime/packages/*.xml || fail "$name: file type $type is not defined"
    done
    grep -q '^Type=Application$' "$entry" || fail "$name: not an application entry"
done

# The archive file type: a glob and the "RX58" magic, accepted by the MIME
# database, with an icon that is installed.
mime="$usr/share/mime/packages/rx58manager.xml"
if [ -e "$usr/bin/rx58manager" ]; then
    [ -f "$mime" ] || fail "no archive file type"
fi
if [ -f "$mime" ]; then
    grep -q '<glob pattern="\*\.arch"/>' "$mime" || fail "file type has no *.arch glob"
    grep -q '<match type="string" offset="0" value="RX58"/>' "$mime" || fail "file type has no RX58 magic"
    data="$scratch/share"
    mkdir -p "$data/mime/packages"
    cp "$mime" "$data/mime/packages/"
    XDG_DATA_HOME="$data" XDG_DATA_DIRS="$data" update-mime-database "$data/mime" 2>"$scratch/mime.log" ||
        fail "MIME database refused the type"
    [ ! -s "$scratch/mime.log" ] || fail "MIME database: $(cat "$scratch/mime.log")"
    [ -f "$data/mime/application/x-rx58-archive.xml" ] || fail "MIME database did not take the type"
    icon=$(sed -n 's/.*<icon name="\([^"]*\)".*/\1/p' "$mime")
    [ -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "file type's icon $icon not installed"
fi

# The udev rule for modem ports, its helper, the package's documents.
rule="$usr/lib/udev/rules.d/70-rx58manager-modem.rules"
grep -qs 'ENV{ID_MM_DEVICE_IGNORE}="1"' "$rule" || fail "no udev rule for modem ports"
[ -x "$usr/libexec/rx58manager/modem-udev-rules" ] || fail "no modem-udev-rules helper"
[ -f "$usr/share/doc/rx58manager/copyright" ] || fail "no copyright file"
[ -f "$usr/share/doc/rx58manager/changelog.gz" ] || fail "no changelog"
if [ -d "$source/doc/guide" ]; then
    for file in $(cd "$source/doc/guide" && find . -type f); do
        [ -f "$usr/share/doc/rx58manager/guide/$file" ] || fail "guide file $file not installed"
    done
fi

# The package names the libraries it needs, and its rx58cli runs.
depends=$(dpkg-deb -f "$deb" Depends)
case "$depends" in *libc6*) ;; *) fail "Depends lacks libc6: $depends" ;; esac
if [ -e "$usr/bin/rx58manager" ]; then
    case "$depends" in *libqt6widgets6*) ;; *) fail "Depends lacks Qt: $depends" ;; esac
fi
output=$("$usr/bin/rx58cli" --version) || fail "installed rx58cli --version failed"
[ "$output" = "rx58cli $version" ] || fail "installed rx58cli --version said: $output"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed on $(basename "$deb")" >&2
    exit 1
fi
echo "$(basename "$deb"): $(find "$root" -type f | wc -l) files checked"
