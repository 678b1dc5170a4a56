#!/usr/bin/env bash
# Builds the Debian source package and the binary package from this tree, as Debian builds its own:
# the tree's files (what git knows or would add) are copied into build-package/ (or the folder
# given as first argument), the upstream tarball is made from them without debian/, and
# dpkg-buildpackage -us -uc builds olmaro_VERSION.dsc, its tarballs and olmaro_VERSION_amd64.deb
# there. The version is debian/changelog's. The last line of the output is the .deb's path.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
dir=${1:-build-package}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

version=$(dpkg-parsechangelog -l debian/changelog -S Version)
upstream=${version%-*}
arch=$(dpkg --print-architecture)
log=$dir/dpkg-buildpackage.log

# A clean copy of the sources: nothing of earlier builds, no files git ignores.
src=$dir/source
rm -rf "$src" "$dir"/olmaro_* "$dir"/olmaro-dbgsym_*
mkdir -p "$src/olmaro-$upstream"
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
    [ -e "$file" ] && printf '%s\0' "$file"
done | tar -C "$root" --null -T - -cf - | tar -C "$src/olmaro-$upstream" -xf -
tar -C "$src" --exclude="olmaro-$upstream/debian" --sort=name --owner=0 --group=0 --numeric-owner \
    --mtime="@$(dpkg-parsechangelog -l debian/changelog -S Timestamp)" \
    -cJf "$src/olmaro_$upstream.orig.tar.xz" "olmaro-$upstream"

jobs=${OLMARO_PACKAGE_JOBS:-$(nproc)}
if ! (cd "$src/olmaro-$upstream" &&
    DEB_BUILD_OPTIONS="parallel=$jobs ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc) >"$log" 2>&1; then
    tail -40 "$log" >&2
    echo "dpkg-buildpackage failed; the whole output is in $log" >&2
    exit 1
fi
mv "$src"/olmaro_* "$src"/olmaro-dbgsym_* "$dir"/ 2>/dev/null || true
echo "$dir/olmaro_${version}_${arch}.deb"
