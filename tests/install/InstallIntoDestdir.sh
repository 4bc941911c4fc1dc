#!/usr/bin/env bash
# The install as a package makes it: into a scratch DESTDIR, then the installed program runs a
# headless minute from there with its own HOME, and the desktop files are checked.
#
#   tests/install/InstallIntoDestdir.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >"$work/install.log"
root=$work/root/usr
for f in bin/picturebook share/applications/org.picturebook.picturebook.desktop \
    share/metainfo/org.picturebook.picturebook.metainfo.xml \
    share/icons/hicolor/scalable/apps/org.picturebook.picturebook.svg \
    share/icons/hicolor/256x256/apps/org.picturebook.picturebook.png \
    share/man/man1/picturebook.1 share/picturebook/assets/book \
    lib/picturebook/libdevice_capture.so lib/picturebook/libengine_video_ffmpeg.so; do
    [ -e "$root/$f" ] || { echo "FAIL: $f not installed"; exit 1; }
done
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$root/share/metainfo/org.picturebook.picturebook.metainfo.xml"
fi
mkdir "$work/home"
env -i HOME="$work/home" PATH="$PATH" ${ASAN_OPTIONS+ASAN_OPTIONS="$ASAN_OPTIONS"} \
    ${UBSAN_OPTIONS+UBSAN_OPTIONS="$UBSAN_OPTIONS"} ${LSAN_OPTIONS+LSAN_OPTIONS="$LSAN_OPTIONS"} \
    "$root/bin/picturebook" --headless --frames 60 --no-config >"$work/run.log" 2>&1 || {
    cat "$work/run.log"
    echo "FAIL: the installed picturebook did not run"
    exit 1
}
grep -q "ran 60 frames" "$work/home/.local/state/picturebook/picturebook.log" || {
    echo "FAIL: no log in the state folder"
    exit 1
}
echo "installed and ran from $root"
