#!/usr/bin/env bash
# Builds the Debian package olmaro_VERSION_amd64.deb in build-package/ (or the folder given as first
# argument): a Release build of the program alone, with Debian's hardening flags, packed by CPack.
# The last line of the output is the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-package}
jobs=${OLMARO_PACKAGE_JOBS:-$(nproc)}

# The flags Debian builds its own packages with (stack protector, fortified functions, relro and
# immediate binding), so that the installed program is as hardened as the rest of the system: the
# program and the libraries it loads (lib/x86_64-linux-gnu/olmaro).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(dpkg-buildflags --get CPPFLAGS)
cxxflags=$(dpkg-buildflags --get CXXFLAGS)
ldflags=$(dpkg-buildflags --get LDFLAGS)

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DOLMARO_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$cppflags $cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
    -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$dir" -j "$jobs"
rm -f "$dir"/olmaro_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/olmaro_*_amd64.deb)
echo "$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"
