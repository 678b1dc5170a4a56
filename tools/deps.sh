#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need (once; quick afterwards).
# What building needs is debian/control's Build-Depends, and what the program uses without linking
# to it packaging/runtime-packages: both are read from there. The rest is what the tests use.
set -euo pipefail
cd "$(dirname "$0")/.."

# The names of a Build-Depends field, without versions or architectures.
build_depends() {
  sed -n '/^Build-Depends:/,/^[A-Z]/p' debian/control | sed -e 's/^Build-Depends://' -e '/^[A-Z]/d' |
    tr ',' '\n' | sed -E 's/[[(<].*//; s/^ +//; s/ +$//' | grep -v '^debhelper-compat' | grep -v '^$'
}
mapfile -t from_lists < <(build_depends; awk '!/^#/ && NF { print $1 }' packaging/runtime-packages)

packages=(
  "${from_lists[@]}"
  # building the package as Debian does, and the compilers of the fuzzing stage
  debhelper dpkg-dev g++ clang libclang-rt-14-dev
  # the format check
  clang-format git
  # the faces' fonts found by fontconfig
  fontconfig
  # tests: a real window, a print queue, reading PDFs and screenshots
  xvfb x11-xkb-utils xdotool openbox x11-utils poppler-utils cups cups-client cups-bsd imagemagick
  python3 libx11-dev
  # tests on a school share: a private Samba server, the FUSE SMB client, users without /etc/passwd,
  # a network namespace of their own (ip), and a trace of the program's file calls (strace)
  samba smbclient smbnetfs fuse3 libnss-wrapper iproute2 strace
  # the Debian package: checking it, a minimal Debian to install it in from a local repository,
  # its software-centre data, and a systemd to start the share's unit
  lintian desktop-file-utils man-db dbus debootstrap appstream systemd
  # the class results' test: its export opened as a spreadsheet, its view read as a screen reader does
  libreoffice-calc-nogui dbus at-spi2-core python3-pyatspi
  # reading aids: read-aloud (speech engine, French voice, a sound server and its tools for the
  # test), screen readers (the accessibility bus and its python client), the reading font
  espeak-ng pulseaudio pulseaudio-utils sox dbus dbus-x11 at-spi2-core python3-pyatspi
  # the screen reader of Debian's desktops, for the test that listens to what it says
  orca
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
