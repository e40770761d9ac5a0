#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a scratch root as dpkg would
# install it, and checks what a user gets: both programs, the menu entry, the emblem, the manual
# pages, the documentation with the copyright, and the packages apt must bring along.
# Usage: check-package.sh CPACK BUILD_DIR VERSION
set -euo pipefail
cpack=$1
build=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack could not build the package"; }
debs=("$work"/out/kivaro_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one kivaro_*.deb, found: ${debs[*]}"
deb=${debs[0]}
echo "built $(basename "$deb")"

root=$work/root
dpkg-deb -x "$deb" "$root"
for program in kivaro kivaro-admin; do
    [ -f "$root/usr/bin/$program" ] && [ -x "$root/usr/bin/$program" ] ||
        fail "usr/bin/$program is missing or not executable"
done
entry=$root/usr/share/applications/kivaro.desktop
[ -f "$entry" ] || fail "no desktop entry"
icon=$root/usr/share/icons/hicolor/scalable/apps/kivaro.svg
[ -f "$icon" ] || fail "no icon in the hicolor theme"
grep -q '<svg' "$icon" || fail "the icon is not an SVG image"

# The entry starts the installed program and names the installed icon.
grep -qx 'Exec=kivaro' "$entry" || fail "the entry does not run kivaro"
grep -qx 'Icon=kivaro' "$entry" || fail "the entry does not name the kivaro icon"
grep -qx 'Categories=Office;' "$entry" || fail "the entry is not in the Office category"
validation=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $validation"
[ -z "$validation" ] || fail "desktop-file-validate: $validation"

# The manual pages, gzip'd, and the documentation folder with the copyright in Debian's
# machine-readable form.
for page in kivaro kivaro-admin; do
    man=$root/usr/share/man/man1/$page.1.gz
    [ -f "$man" ] || fail "no manual page $page(1)"
    title=$(gzip -dc "$man" | sed -n '1s/^\.TH \([^ ]*\) 1 .*/\1/p' | sed 's/\\-/-/g')
    [ "$title" = "${page^^}" ] || fail "$page.1.gz is not the manual page of $page: ${title:-no title}"
done
doc=$root/usr/share/doc/kivaro
[ -f "$doc/README.md" ] || fail "no README in /usr/share/doc/kivaro"
copyright=$doc/copyright
[ -f "$copyright" ] || fail "no /usr/share/doc/kivaro/copyright"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
    fail "the copyright file is not in the machine-readable format"
for field in Files Copyright License; do
    grep -q "^$field: ." "$copyright" || fail "the copyright file has no $field field"
done

# Package names only, without versions or alternatives' bars.
names() { tr ',|' '\n\n' | sed 's/(.*)//; s/[[:space:]]//g' | sed '/^$/d'; }
depends=$(dpkg-deb -f "$deb" Depends | names)
for package in libqt6core6 libqt6gui6 libqt6widgets6 libqt6sql6 libqt6sql6-sqlite \
    libqt6printsupport6 libqt6svg6 qt6-qpa-plugins libsqlite3-0 fonts-liberation; do
    grep -qx "$package" <<<"$depends" || fail "Depends lacks $package: $(dpkg-deb -f "$deb" Depends)"
done
grep -qx mdbtools <<<"$(dpkg-deb -f "$deb" Recommends | names)" || fail "mdbtools is not recommended"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
    fail "package version $(dpkg-deb -f "$deb" Version), program version $version"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
[ -n "$(dpkg-deb -f "$deb" Description)" ] || fail "no description"

# The unpacked programs are whole: the command-line one answers from where it was installed.
HOME=$work XDG_CONFIG_HOME=$work/config "$root/usr/bin/kivaro-admin" --help >"$work/help.txt" ||
    fail "the installed kivaro-admin does not run"
grep -q 'init' "$work/help.txt" || fail "the installed kivaro-admin printed no help"
# Its manual page has a part for every command its help lists.
commands=$(sed -n 's/^  \([a-z-]*\( [a-z-]*\)\?\)\( [A-Z][A-Za-z_.]*\)*  .*/\1/p' "$work/help.txt")
[ -n "$commands" ] || fail "no commands found in the installed kivaro-admin's help"
gzip -dc "$root/usr/share/man/man1/kivaro-admin.1.gz" | sed 's/\\-/-/g' >"$work/kivaro-admin.1"
while read -r command; do
    grep -q "^\.SS \"$command[ \"]" "$work/kivaro-admin.1" ||
        fail "kivaro-admin(1) does not tell of $command"
done <<<"$commands"
"$root/usr/bin/kivaro" --version >"$work/version.txt" || fail "the installed kivaro does not run"
[ "$(cat "$work/version.txt")" = "kivaro $version" ] ||
    fail "the installed kivaro says it is $(cat "$work/version.txt")"

# Debian's own check of the package, where lintian is installed: no error. Its warnings are shown.
if command -v lintian >/dev/null; then
    lintian --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 || true
    cat "$work/lintian.txt"
    ! grep -q '^E: ' "$work/lintian.txt" || fail "lintian finds errors in the package"
else
    echo "lintian is not installed: the package was not linted"
fi
echo "package checked"
