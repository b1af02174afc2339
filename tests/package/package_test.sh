#!/usr/bin/env bash
# Builds the Debian package from the build folder as a packager does (cpack -G DEB) and checks
# what it installs and depends on; the desktop entry and the AppStream metainfo must validate,
# lintian must find no error or warning, and the binary must carry Debian's hardening.
set -euo pipefail

BUILD=${ORVINDEL_BUILD:?set ORVINDEL_BUILD to the build folder}
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps file desktop-file-validate appstreamcli identify lintian \
    hardening-check objdump; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
ID=invalid.orvindel.Orvindel
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

(cd "$BUILD" && cpack -G DEB -B "$OUT") >"$OUT/cpack.log" 2>&1 || { cat "$OUT/cpack.log"; fail "cpack failed"; }
DEB="$OUT/orvindel_1.7.0_$(dpkg --print-architecture).deb"
[ -f "$DEB" ] || fail "no $(basename "$DEB"): $(ls "$OUT")"

# Exactly these files, owned by root; the program executable.
sizes="16 22 24 32 48 64 128 256"
{
    echo ./usr/bin/orvindel
    echo ./usr/share/applications/$ID.desktop
    echo ./usr/share/doc/orvindel/changelog.gz
    echo ./usr/share/doc/orvindel/copyright
    for size in $sizes; do echo ./usr/share/icons/hicolor/${size}x$size/apps/$ID.png; done
    echo ./usr/share/icons/hicolor/scalable/apps/$ID.svg
    echo ./usr/share/man/man1/orvindel.1.gz
    echo ./usr/share/metainfo/$ID.metainfo.xml
} | sort >"$OUT/expected-files"
listing=$(dpkg-deb -c "$DEB")
awk '$1 !~ /^d/ {print $6}' <<<"$listing" | sort >"$OUT/files"
diff -u "$OUT/expected-files" "$OUT/files" || fail "the package does not hold exactly the expected files"
awk '$2 != "root/root" {print; bad = 1} END {exit bad}' <<<"$listing" || fail "files not owned by root"
grep -q '^-rwxr-xr-x .* ./usr/bin/orvindel$' <<<"$listing" || fail "/usr/bin/orvindel is not executable"

field() { dpkg-deb -f "$DEB" "$1"; }
[ "$(field Package)" = orvindel ] || fail "Package: $(field Package)"
[ "$(field Version)" = 1.7.0 ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
depends=$(field Depends)
names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
# The libraries the binary links, as dpkg-shlibdeps finds them, and what it loads besides.
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins qt6-translations-l10n; do
    grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done

# A Japanese font, Noto's first, each alternative a Debian package of Japanese fonts; and the
# Latin font the interface is measured in.
fonts=$(tr ',' '\n' <<<"$depends" | grep -w 'fonts-noto-cjk') || fail "Depends names no Japanese font: $depends"
alternatives=$(tr '|' '\n' <<<"$fonts" | sed 's/^ *//; s/[ (].*//')
[ "$(head -n 1 <<<"$alternatives")" = fonts-noto-cjk ] || fail "fonts-noto-cjk is not the first Japanese font: $fonts"
for package in $alternatives; do
    case $package in
    fonts-noto-cjk | fonts-ipafont-gothic | fonts-ipaexfont-gothic | fonts-vlgothic) ;;
    *) fail "$package is no Japanese font package: $fonts" ;;
    esac
done
grep -qxF fonts-dejavu-core <<<"$names" || fail "Depends lacks fonts-dejavu-core: $depends"

# Errors and warnings fail; lintian's other levels are shown for the log.
lintian -EviIL +pedantic "$DEB" >"$OUT/lintian.log" 2>&1 || true
cat "$OUT/lintian.log"
! grep -q '^[EW]: ' "$OUT/lintian.log" || fail "lintian found errors or warnings"
grep -q '^[EWIPXO]: \|^N: ' "$OUT/lintian.log" && echo "lintian: the tags above are neither errors nor warnings"

ROOT="$OUT/root"
dpkg-deb -x "$DEB" "$ROOT"
kind=$(file "$ROOT/usr/bin/orvindel")
grep -q 'ELF.*executable' <<<"$kind" || fail "$kind"
# Debian's glibc start files carry no control-flow marking, so no binary of the distribution gets
# one; that the program's own code was built with -fcf-protection shows in its branch targets.
if [ "${ORVINDEL_HARDENED:-ON}" = ON ]; then
    hardening-check --nocfprotection "$ROOT/usr/bin/orvindel" || fail "the binary lacks hardening"
    targets=$(objdump -d --no-show-raw-insn "$ROOT/usr/bin/orvindel" | grep -c endbr64 || true)
    [ "$targets" -gt 100 ] || fail "only $targets branch targets marked: no -fcf-protection"
else
    echo "hardening not checked: a sanitizer or fuzz build carries its own instrumentation instead"
fi
gzip -dc "$ROOT/usr/share/doc/orvindel/changelog.gz" | head -n 1 | grep -q '^orvindel (1\.7\.0) ' \
    || fail "the changelog does not start with this version"
grep -q '<release version="1.7.0" date="[0-9-]*"' "$ROOT/usr/share/metainfo/$ID.metainfo.xml" \
    || fail "the metainfo has no release of this version"
desktop-file-validate "$ROOT/usr/share/applications/$ID.desktop" || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$ROOT/usr/share/metainfo/$ID.metainfo.xml" \
    || fail "the metainfo does not validate"
grep -q "<launchable type=\"desktop-id\">$ID.desktop</launchable>" "$ROOT/usr/share/metainfo/$ID.metainfo.xml" \
    || fail "the metainfo does not name the desktop entry"
grep -qx "Icon=$ID" "$ROOT/usr/share/applications/$ID.desktop" || fail "Icon= does not name the icons"
grep -qx "Exec=orvindel" "$ROOT/usr/share/applications/$ID.desktop" || fail "Exec= does not name /usr/bin/orvindel"
for size in $sizes; do
    icon="$ROOT/usr/share/icons/hicolor/${size}x$size/apps/$ID.png"
    [ "$(identify -format '%wx%h' "$icon")" = "${size}x$size" ] || fail "the $size px icon is $(identify -format '%wx%h' "$icon")"
done
# The scalable icon is drawn as shapes, not as a grid of pixel squares.
svg="$ROOT/usr/share/icons/hicolor/scalable/apps/$ID.svg"
grep -q '<path ' "$svg" || fail "the scalable icon has no shapes"
! grep -q 'crispEdges' "$svg" || fail "the scalable icon is drawn as pixel squares"
[ "$(grep -c '<rect ' "$svg")" -le 8 ] || fail "the scalable icon is drawn as pixel squares"
cmp -s "$ROOT/usr/share/icons/hicolor/32x32/apps/$ID.png" "$SOURCE/src/main/orvindel-icon.png" \
    || fail "the 32 px icon is not the window icon"
[ "$(head -n 1 "$ROOT/usr/share/doc/orvindel/copyright")" = 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ] \
    || fail "the copyright file is not in Debian's format"
grep -qx 'License: Expat' "$ROOT/usr/share/doc/orvindel/copyright" || fail "the copyright file names no MIT (Expat) licence"
page=$(gzip -dc "$ROOT/usr/share/man/man1/orvindel.1.gz")
grep -q '^\.TH ORVINDEL 1' <<<"$page" || fail "the man page has no title"
grep -q 'add\.dat' <<<"$page" || fail "the man page does not say where add.dat lives"
# The keys and the mouse of each window.
for heading in '^\.SH KEYS AND MOUSE' '^\.SS The main window' '^\.SS The viewer' \
    '^\.SS The dialog that deletes favorites' '^\.SS The About box'; do
    grep -q "$heading" <<<"$page" || fail "the man page lacks ${heading#^}"
done
for key in 'Alt+X' 'Alt+H' 'Alt+V' 'Alt+S' 'Alt+A' 'Alt+O' 'Alt+C' 'Right, Left' 'Esc' 'wheel' 'double click'; do
    grep -qF "$key" <<<"$page" || fail "the man page does not mention $key"
done
echo "package test passed: $(basename "$DEB")"
