#!/bin/sh
# The Debian package as an installer gets it: built by CPack from this build tree, then
# read back with dpkg-deb. It must hold the three programs on PATH, the delivered
# definitions, the units (the timer not enabled by anything in the package), the
# documents, and maintainer scripts that make the account and the program folder and
# never remove the store's data.
# Usage: test_pakke.sh BUILD_DIR
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "test_pakke: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/zuridirad_*.deb)
[ "$(echo "$deb" | wc -l)" = 1 ] || fail "expected one package, got: $deb"

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/innhold"
for path in /usr/bin/zuridirad /usr/bin/finansrapport /usr/bin/cdstool \
    /usr/share/zuridirad/definitions/FINANSRAPPORT.CDS \
    /usr/share/zuridirad/definitions/FINANSRAPPORTKOLONNE.CDS \
    /usr/share/zuridirad/definitions/FINANSRAPPORTSQL.CDS \
    /usr/lib/systemd/system/zuridirad.service /usr/lib/systemd/system/zuridirad.timer \
    /usr/share/doc/zuridirad/README.md /usr/share/doc/zuridirad/posteringsfilen.md \
    /usr/share/doc/zuridirad/examples/cron.d/zuridirad \
    /usr/share/man/man1/zuridirad.1.gz /usr/share/man/man1/finansrapport.1.gz \
    /usr/share/man/man1/cdstool.1.gz; do
    grep -qx "$path" "$work/innhold" || fail "missing $path"
done
# Nothing of the build's own: no tests, benchmarks or demo store, no active cron job,
# no program folder content (the store's data is never the package's).
if grep -E 'test_|bench_|demobutikk|^/etc/cron|^/var/' "$work/innhold"; then
    fail "the package holds files it should not"
fi

dpkg-deb -f "$deb" Package | grep -qx zuridirad || fail "package name"
dpkg-deb -f "$deb" Depends | grep -q adduser || fail "Depends lacks adduser"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6' || fail "Depends lacks the Qt libraries"

dpkg-deb -e "$deb" "$work/control"
for script in postinst prerm postrm; do
    [ -x "$work/control/$script" ] || fail "$script missing or not executable"
    sh -n "$work/control/$script" || fail "$script does not parse"
done
grep -q 'adduser --system' "$work/control/postinst" || fail "postinst makes no account"
grep -q 'zuridirad -LESINNOPPSETT' "$work/control/postinst" || fail "postinst runs no setup"
if grep -Eq 'systemctl.* enable|deb-systemd-helper.* enable' "$work/control/postinst"; then
    fail "postinst enables the timer"
fi
if grep -E 'rm -r|deluser|userdel' "$work/control/prerm" "$work/control/postrm"; then
    fail "a removal script deletes data or the account"
fi

# The unit runs the installed program on the documented program folder.
dpkg-deb -x "$deb" "$work/root"
unit="$work/root/usr/lib/systemd/system/zuridirad.service"
grep -qx 'ExecStart=/usr/bin/zuridirad -ZURIDIRAD' "$unit" || fail "unit ExecStart"
grep -qx 'Environment=SIRKO_PROGRAMDIR=/var/lib/zuridirad/' "$unit" || fail "unit folder"
# Each manual page is the program's own usage, every command of it.
for command in -ZURIDIRAD -LESINNOPPSETT -PLAN; do
    zcat "$work/root/usr/share/man/man1/zuridirad.1.gz" | grep -qF -- "\\fB\\$command" ||
        fail "the manual page lacks $command"
done
zcat "$work/root/usr/share/man/man1/finansrapport.1.gz" | grep -q -- 'request' ||
    fail "the manual page of finansrapport lacks --request"
"$work/root/usr/bin/zuridirad" --version | grep -q '^zuridirad ' || fail "program does not run"
echo "test_pakke: $(basename "$deb") ok"
