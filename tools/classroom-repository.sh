#!/usr/bin/env bash
# Makes a local apt repository of the built packages, for the classroom's PCs to install and
# upgrade Olmaro through apt (docs/technician.md):
#
#   tools/classroom-repository.sh DIR [PACKAGE.deb...]
#
# Without packages, those tools/package.sh built in build-package/ are taken (not the debugging
# symbols). DIR gets the packages, Packages, Packages.gz and a Release that lists their checksums;
# run it again after each new build and the PCs' next « apt-get update && apt-get upgrade » brings
# the new version. Serve DIR from the school's server (HTTP, or a shared folder mounted on every
# PC) and name it on each PC with tools/classroom-pc.sh.
set -euo pipefail
[ $# -ge 1 ] || { sed -n '2,12s/^# \{0,1\}//p' "$0"; exit 2; }
dir=$1
shift
cd "$(dirname "$0")/.."
if [ $# -eq 0 ]; then
    shopt -s nullglob
    set -- build-package/olmaro_*.deb
    [ $# -gt 0 ] || { echo "no package in build-package/: run tools/package.sh first" >&2; exit 1; }
fi
mkdir -p "$dir"
for deb in "$@"; do cp "$deb" "$dir"/; done
cd "$dir"
dpkg-scanpackages --multiversion . /dev/null 2>/dev/null >Packages
gzip -9nc Packages >Packages.gz
{
    echo "Origin: Olmaro classroom"
    echo "Label: Olmaro classroom"
    echo "Date: $(LC_ALL=C date -u -R)"
    echo "SHA256:"
    for file in Packages Packages.gz; do
        printf ' %s %s %s\n' "$(sha256sum "$file" | cut -d' ' -f1)" "$(stat -c %s "$file")" "$file"
    done
} >Release
echo "repository: $(pwd) ($(grep -c '^Package:' Packages) package versions)"
