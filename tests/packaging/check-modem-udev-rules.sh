#!/bin/sh
# The helper that writes the local udev rule finds the modem lines in a
# settings file (as the program writes it, and as a registry editor exports
# it in UTF-16) and nothing else.
#   check-modem-udev-rules.sh HELPER
set -eu
helper=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

store="$scratch/RX58Manager.reg"
printf '%s\r\n' \
    'Windows Registry Editor Version 5.00' '' \
    '[HKEY_CURRENT_USER\Software\Veldrin\RX58Manager\ChanelSetup]' \
    '"Device"="/dev/full"' '' \
    '[HKEY_CURRENT_USER\Software\Veldrin\RX58Manager\Modems\Стенд 1]' \
    '"Device"="/dev/null"' '"Init"="ATZ"' '' \
    '[HKEY_CURRENT_USER\Software\Veldrin\RX58Manager\Modems\Пропавший]' \
    '"Device"="/dev/rx58-no-such-port"' '' \
    '[HKEY_CURRENT_USER\Software\Veldrin\RX58Manager\Modems\Короткое имя]' \
    '"Device"="zero"' >"$store"

check() {
    label=$1 file=$2
    out=$("$helper" "$file" 2>"$scratch/err") || fail "$label: the helper failed"
    rules=$(printf '%s\n' "$out" | grep -v '^#' || true)
    expected='SUBSYSTEM=="tty", KERNEL=="null", ENV{RX58_MODEM_PORT}="1"
SUBSYSTEM=="tty", KERNEL=="zero", ENV{RX58_MODEM_PORT}="1"'
    [ "$rules" = "$expected" ] || fail "$label: rules were:
$rules"
    grep -q 'rx58-no-such-port' "$scratch/err" || fail "$label: a missing port is not reported"
}
check "UTF-8 store" "$store"
{ printf '\377\376'; iconv -f UTF-8 -t UTF-16LE "$store"; } >"$scratch/export.reg"
check "UTF-16 export" "$scratch/export.reg"

if "$helper" "$scratch/none.reg" >/dev/null 2>&1; then
    fail "a missing settings file is not an error"
fi
[ "$failures" -eq 0 ]
