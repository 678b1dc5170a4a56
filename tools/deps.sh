#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need (once; quick afterwards).
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config qt6-base-dev qt6-translations-l10n libsodium-dev
  # the format check
  clang-format git
  # fonts the window and the report ask for
  fonts-liberation2 fonts-comic-neue fontconfig
  # tests: a real window, a print queue, reading PDFs and screenshots
  xvfb x11-xkb-utils xdotool openbox x11-utils poppler-utils cups cups-client cups-bsd imagemagick
  python3 libx11-dev
  # tests on a school share: a private Samba server, the FUSE SMB client, users without /etc/passwd,
  # a network namespace of their own (ip), and a trace of the program's file calls (strace)
  samba smbclient smbnetfs fuse3 libnss-wrapper iproute2 strace
  # the Debian package: building, checking, installing and running it
  dpkg-dev lintian desktop-file-utils man-db dbus
  # the class results' test: its export opened as a spreadsheet, its view read as a screen reader does
  libreoffice-calc-nogui dbus at-spi2-core python3-pyatspi
  # reading aids: read-aloud (speech engine, French voice, a sound server and its tools for the
  # test), Qt's private scale factor, screen readers (the accessibility bus and its python client),
  # the reading font
  qt6-speech-dev qt6-speech-speechd-plugin qt6-declarative-dev qt6-base-private-dev
  speech-dispatcher speech-dispatcher-espeak-ng espeak-ng pulseaudio pulseaudio-utils sox
  dbus dbus-x11 at-spi2-core python3-pyatspi fonts-opendyslexic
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
