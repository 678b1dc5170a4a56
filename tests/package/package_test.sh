#!/usr/bin/env bash
# The Debian package as a school's technician meets it. Built as Debian builds its own
# (tools/package.sh: dpkg-buildpackage -us -uc), checked (lintian on the source and the binary
# package, the software-centre data, the menu entry, the icons, the manual pages, the dependencies
# against the program's libraries and packaging/runtime-packages), then put in a local apt
# repository (tools/classroom-repository.sh) and installed from it by tools/classroom-pc.sh into
# a minimal Debian 12 (debootstrap --variant=minbase bookworm), as on a school's PC with nothing
# but the package's dependencies; run there in a real window (Xvfb, openbox, a French keyboard),
# by a pupil with a fresh home folder and by the classroom's teacher, and purged, leaving nothing.
#
#   tests/package/package_test.sh
#
# The minimal Debian is made once a day and kept in build-package/minbase/ (each run works on an
# overlay of it, which is thrown away). Exit 0: all passed; 1: a check failed; 77: skipped, with
# the reason (not root, or Debian's archive cannot be reached: the package file's checks ran).
# OLMARO_PACKAGE_PREBUILT=1 skips the build and takes the packages of build-package/.
# Screenshots and the program's output go to $OLMARO_PACKAGE_SHOTS (build-package/package-screenshots).
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
started=$SECONDS
mirror=${OLMARO_DEBIAN_MIRROR:-http://deb.debian.org/debian}

failures=0
step() { echo "-- $*"; }
ok() { echo "   ok: $*"; }
fail() {
    echo "   FAILED: $*"
    failures=$((failures + 1))
}
finish() {
    echo "-- package test: $((SECONDS - started)) s"
    if [ "$failures" -ne 0 ]; then
        echo "package test: $failures check(s) FAILED"
        exit 1
    fi
    if [ "${1:-0}" -eq 77 ]; then
        echo "package test: the package files passed; installing and running it SKIPPED: $2"
    else
        echo "package test: passed"
    fi
    exit "${1:-0}"
}

step "building the source and binary packages (dpkg-buildpackage -us -uc)"
# OLMARO_PACKAGE_PREBUILT=1 takes the packages tools/package.sh built last, for a quicker rerun.
if [ "${OLMARO_PACKAGE_PREBUILT:-0}" = 1 ]; then
    deb=$(ls "$root"/build-package/olmaro_*_amd64.deb 2>/dev/null | tail -1)
else
    deb=$(tools/package.sh build-package | tail -1)
fi
[ -n "$deb" ] && [ -f "$deb" ] || {
    fail "tools/package.sh could not build the package"
    finish
}
out=$(dirname "$deb")
version=$(dpkg-deb -f "$deb" Version)
upstream=${version%-*}
[ "$version" = "$(dpkg-parsechangelog -l debian/changelog -S Version)" ] &&
    ok "version $version, debian/changelog's" || fail "the package's version $version is not debian/changelog's"
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+-[0-9]+$ ]] && ok "the version has a Debian revision" ||
    fail "the version $version has no Debian revision"
for file in "olmaro_$version.dsc" "olmaro_$upstream.orig.tar.xz" "olmaro_$version.debian.tar.xz" \
    "olmaro_${version}_amd64.changes" "olmaro_${version}_amd64.deb"; do
    [ -f "$out/$file" ] && ok "built $file" || fail "$file was not built"
done
shots=${OLMARO_PACKAGE_SHOTS:-$root/build-package/package-screenshots}
rm -rf "$shots"
mkdir -p "$shots"
work=$(mktemp -d /tmp/olmaro-package.XXXXXX)
chmod 755 "$work"
mounts=()
desktop_pids=()
cleanup() {
    for pid in "${desktop_pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${desktop_pids[@]}"; do wait "$pid" 2>/dev/null; done
    desktop_pids=()
    local i
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do umount -l "${mounts[i]}" 2>/dev/null; done
    mounts=()
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# --- the package files -----------------------------------------------------------------------------

step "the package: $(basename "$deb")"
listing=$(dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|')
icons=""
for size in 16 32 48 64 128 256; do icons+=" /usr/share/icons/hicolor/${size}x${size}/apps/olmaro.png"; done
for path in /usr/bin/olmaro /usr/share/applications/olmaro.desktop \
    /usr/share/metainfo/org.example.olmaro.metainfo.xml \
    /usr/share/icons/hicolor/scalable/apps/olmaro.svg $icons \
    /usr/share/man/man1/olmaro.1.gz /usr/share/man/fr/man1/olmaro.1.gz \
    /usr/share/doc/olmaro/copyright /usr/share/doc/olmaro/changelog.Debian.gz \
    /usr/share/doc/olmaro/examples/olmaro.conf /usr/share/doc/olmaro/examples/olmaro-share.service \
    /usr/share/doc/olmaro/examples/smbnetfs.conf \
    /usr/share/olmaro/manuel.txt /usr/share/olmaro/textes/ /usr/share/olmaro/textes/qcm/; do
    grep -qxF "$path" <<<"$listing" && ok "holds $path" || fail "$path is missing from the package"
done
dpkg-deb -x "$deb" "$work/unpacked"
unpacked=$work/unpacked
for size in 16 32 48 64 128 256; do
    got=$(identify -format '%wx%h' "$unpacked/usr/share/icons/hicolor/${size}x${size}/apps/olmaro.png" 2>&1)
    [ "$got" = "${size}x${size}" ] && ok "the ${size} px icon is ${got}" ||
        fail "the ${size} px icon is $got"
done

step "dependencies"
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
names_in() { tr ',|' '\n\n' <<<"$1" | sed -E 's/^ *//; s/[ (].*//' | grep -v '^$'; }
in_field() { names_in "$1" | grep -qxF -- "$2"; }
# packaging/runtime-packages names them once; the package follows it, relation for relation.
while read -r package relation _; do
    case $relation in
        depends) in_field "$depends" "$package" && ok "depends on $package" ||
            fail "the package does not depend on $package (Depends: $depends)" ;;
        recommends) in_field "$recommends" "$package" && ! in_field "$depends" "$package" &&
            ok "recommends $package, does not depend on it" ||
            fail "$package is not only recommended (Depends: $depends; Recommends: $recommends)" ;;
        *) fail "packaging/runtime-packages: $package has the relation \"$relation\"" ;;
    esac
done < <(grep -v '^#' packaging/runtime-packages | grep -v '^ *$')
# Qt's private API would tie the package to the one Qt build it was made with: a PC whose Qt had a
# security update would have to wait for a rebuilt package.
for package in qt6-base-abi qt6-base-private-abi; do
    if in_field "$depends" "$package"; then
        fail "the package depends on $package: the program uses Qt's private API (Depends: $depends)"
    else
        ok "does not depend on $package"
    fi
done
# Whatever the program and its own libraries (the window, the commands, printing, speech, the
# class view) link to: each library they need comes from a package it depends on, or is one of the
# package's own.
program=$unpacked/usr/bin/olmaro
private=$(find "$unpacked/usr/lib" -path '*/olmaro/*.so' -type f | sort)
[ -n "$private" ] || fail "the package carries none of the program's own libraries"
needed=$(for elf in "$program" $private; do objdump -p "$elf" | awk '$1 == "NEEDED" {print $2}'; done |
    sort -u)
[ -n "$needed" ] || fail "objdump finds no library that the program needs"
for soname in $needed; do
    if grep -qxF "$soname" < <(for own in $private; do basename "$own"; done); then
        ok "needs $soname: one of the package's own libraries"
        continue
    fi
    file=$(ldconfig -p | awk -v name="$soname" '$1 == name && /x86-64/ {print $NF; exit}')
    owner=""
    for candidate in "$file" "${file/#\/usr\/lib/\/lib}" "${file/#\/lib/\/usr\/lib}"; do
        [ -n "$candidate" ] || continue
        owner=$(dpkg -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1) && [ -n "$owner" ] && break
    done
    if [ -z "$owner" ]; then
        fail "no installed package holds $soname, which the program needs"
    elif in_field "$depends" "$owner"; then
        ok "needs $soname: depends on $owner"
    else
        fail "the program needs $soname from $owner, but the package does not depend on it"
    fi
done
# One sample library: what the package installs is the folder the program carries in its resources.
if diff -r "$root/assets/library" "$unpacked/usr/share/olmaro" >"$work/diff.txt"; then
    ok "/usr/share/olmaro is assets/library, file for file"
else
    fail "/usr/share/olmaro differs from assets/library:"
    cat "$work/diff.txt"
fi
# The example classroom file is the technician's guide's, line for line.
guide=docs/technician.md
[ -f "$guide" ] || guide=README.md
example=$unpacked/usr/share/doc/olmaro/examples/olmaro.conf
sed -n '/^; \/etc\/xdg\/olmaro\/olmaro.conf/,/^```/p' "$guide" | sed '$d' >"$work/guide.conf"
if [ -s "$work/guide.conf" ] && diff "$work/guide.conf" "$example" >"$work/diff.txt"; then
    ok "the example olmaro.conf is $guide's"
else
    fail "the example olmaro.conf differs from $guide's classroom example:"
    cat "$work/diff.txt"
fi

step "lintian, on the source and the binary package"
lintian --info --display-info --pedantic --fail-on error,warning "$out/olmaro_${version}_amd64.changes" \
    >"$work/lintian.txt" 2>&1
lintian_rc=$?
grep -E '^[EWIP]: ' "$work/lintian.txt" | sed 's/^/   /'
count_tags() { grep -c "^$1: " "$work/lintian.txt"; }
summary="$(count_tags E) errors, $(count_tags W) warnings, $(count_tags I) info, $(count_tags P) pedantic"
if [ "$lintian_rc" -eq 0 ]; then
    ok "lintian: no error, no warning ($summary)"
else
    fail "lintian reported errors or warnings (${summary})"
    cat "$work/lintian.txt"
fi

step "software centres and the menu"
if appstreamcli validate --pedantic --no-net \
    "$unpacked/usr/share/metainfo/org.example.olmaro.metainfo.xml" >"$work/appstream.txt" 2>&1; then
    ok "appstreamcli validate --pedantic --no-net: $(tail -1 "$work/appstream.txt")"
else
    fail "appstreamcli rejects the metainfo:"
    cat "$work/appstream.txt"
fi
grep -qF "<release version=\"$upstream\"" "$unpacked/usr/share/metainfo/org.example.olmaro.metainfo.xml" &&
    ok "the metainfo's latest release is $upstream" || fail "the metainfo has no release $upstream"
entry=$unpacked/usr/share/applications/olmaro.desktop
desktop-file-validate "$entry" && ok "desktop-file-validate accepts the menu entry" ||
    fail "desktop-file-validate rejects the menu entry"
for key in Name Comment GenericName; do
    grep -q "^$key=" "$entry" && grep -q "^$key\[fr\]=" "$entry" &&
        ok "$key in English and in French: $(sed -n "s/^$key\[fr\]=//p" "$entry")" ||
        fail "the menu entry lacks $key or $key[fr]"
done

step "the manual pages"
# Every option of the program's help, every key of the settings, and the sections a page needs.
options=$(build-package/source/olmaro-$upstream/obj-x86_64-linux-gnu/olmaro --help 2>/dev/null |
    grep -oE -- '--[a-z][a-z-]+' | sort -u)
[ -n "$options" ] || options=$(grep -oE -- '"  --[a-z][a-z-]+' app/commandline.cpp | tr -d '" ' | sort -u)
keys=$(sed -nE 's/^inline const QString k[A-Za-z]+Key = QStringLiteral\("([A-Za-z]+)"\);/\1/p' state/settings.h)
[ "$(wc -w <<<"$keys")" -ge 9 ] || fail "state/settings.h names only $(wc -w <<<"$keys") setting keys"
for page in man1 fr/man1; do
    file=$unpacked/usr/share/man/$page/olmaro.1.gz
    text=$(LANG=C.UTF-8 MANWIDTH=250 man --warnings -l "$file" 2>"$work/man-warnings.txt")
    if [ -s "$work/man-warnings.txt" ]; then
        fail "groff warns about $page/olmaro.1:"
        cat "$work/man-warnings.txt"
    else
        ok "$page/olmaro.1 reads without a warning"
    fi
    zcat "$file" | head -1 | grep -qF "\"olmaro $upstream\"" && ok "$page/olmaro.1 is of version $upstream" ||
        fail "$page/olmaro.1 names another version"
    missing=""
    for word in $options $keys; do grep -qF -- "$word" <<<"$text" || missing+=" $word"; done
    [ -z "$missing" ] && ok "$page/olmaro.1 tells of every option and setting ($(wc -w <<<"$options $keys"))" ||
        fail "$page/olmaro.1 does not tell of:$missing"
    if [ "$page" = man1 ]; then sections="EXIT STATUS|FILES|ENVIRONMENT|SETTINGS"; else
        sections="CODE DE RETOUR|FICHIERS|ENVIRONNEMENT|RÉGLAGES"; fi
    IFS='|' read -ra wanted <<<"$sections"
    for section in "${wanted[@]}"; do
        zcat "$file" | grep -qx "\.SH \"\{0,1\}$section\"\{0,1\}" && ok "$page/olmaro.1 has $section" ||
            fail "$page/olmaro.1 has no section $section"
    done
done

# --- a school's PC: a minimal Debian, the package from a local repository --------------------------

if [ "$(id -u)" -ne 0 ]; then
    finish 77 "a minimal Debian is made and entered as root (this is uid $(id -u))"
fi
host=$(sed -E 's|^[a-z]+://([^/:]+).*|\1|' <<<"$mirror")
if ! timeout 20 bash -c "exec 3<>/dev/tcp/$host/80" 2>/dev/null; then
    finish 77 "Debian's archive ($mirror) cannot be reached from here"
fi

step "a minimal Debian 12 (debootstrap --variant=minbase bookworm)"
cache=$root/build-package/minbase
today=bookworm-$(date +%Y%m%d)
if [ ! -d "$cache/$today" ]; then
    rm -rf "$cache"
    mkdir -p "$cache"
    t0=$SECONDS
    if debootstrap --variant=minbase bookworm "$cache/$today.new" "$mirror" >"$work/debootstrap.log" 2>&1; then
        mv "$cache/$today.new" "$cache/$today"
        ok "made in $((SECONDS - t0)) s, kept for today in $cache/$today"
    else
        tail -20 "$work/debootstrap.log"
        fail "debootstrap failed"
        finish
    fi
else
    ok "today's, from $cache/$today"
fi
# Each run works on an overlay of it: what the test installs goes away with the test.
pc=$work/pc
mkdir -p "$pc" "$work/overlay/upper" "$work/overlay/work"
mount -t overlay overlay -o "lowerdir=$cache/$today,upperdir=$work/overlay/upper,workdir=$work/overlay/work" "$pc" &&
    mounts+=("$pc") || { fail "the overlay on the minimal Debian could not be mounted"; finish; }
mount -t proc proc "$pc/proc" && mounts+=("$pc/proc")
mount --rbind /dev "$pc/dev" && mount --make-rslave "$pc/dev" && mounts+=("$pc/dev")
mount -t sysfs sysfs "$pc/sys" && mounts+=("$pc/sys")
cp /etc/resolv.conf "$pc/etc/resolv.conf"
cat >"$pc/etc/apt/sources.list" <<SOURCES
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://security.debian.org/debian-security bookworm-security main
SOURCES
# A PC of a French school.
echo 'LANG=C.UTF-8' >"$pc/etc/default/locale"
in_pc() { chroot "$pc" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
ok "a bare PC: $(in_pc dpkg-query -W -f='${Package}\n' | wc -l) packages"

step "the classroom's repository (tools/classroom-repository.sh)"
repo=$work/depot/olmaro
if tools/classroom-repository.sh "$repo" "$deb" | sed 's/^/   /'; then
    ok "the repository holds $(grep -c '^Package:' "$repo/Packages") package"
else
    fail "tools/classroom-repository.sh failed"
fi
cp tools/classroom-pc.sh "$work/depot/"
mkdir -p "$pc/mnt/depot"
mount --bind "$work/depot" "$pc/mnt/depot" && mounts+=("$pc/mnt/depot")
# What a bare PC's apt does by default, but for the recommended packages: the PC gets what the
# package depends on, nothing more, so that the program is seen with its dependencies alone.
echo 'APT::Install-Recommends "false";' >"$pc/etc/apt/apt.conf.d/90olmaro-test"

step "the first PC: tools/classroom-pc.sh installs olmaro from the repository"
t0=$SECONDS
if in_pc bash /mnt/depot/classroom-pc.sh --repository file:/mnt/depot/olmaro >"$work/install.log" 2>&1; then
    ok "installed in $((SECONDS - t0)) s: $(tail -1 "$work/install.log")"
else
    fail "tools/classroom-pc.sh failed:"
    tail -30 "$work/install.log"
    finish
fi
status=$(in_pc dpkg-query -W -f='${Status} ${Version}' olmaro 2>/dev/null)
[ "$status" = "install ok installed $version" ] && ok "dpkg-query: $status" ||
    fail "dpkg-query says \"$status\", not \"install ok installed $version\""
in_pc apt-cache policy olmaro | grep -q 'file:/mnt/depot/olmaro' && ok "apt knows the classroom's repository" ||
    fail "apt-cache policy olmaro does not name the classroom's repository"
for package in $(grep -v '^#' packaging/runtime-packages | awk '$2 == "recommends" {print $1}'); do
    in_pc dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' &&
        fail "$package was installed, though only recommended" || ok "$package, recommended, is not there"
done
out=$(in_pc dpkg --verify olmaro 2>&1)
[ -z "$out" ] && ok "dpkg --verify: every installed file matches its checksum" || fail "dpkg --verify olmaro: $out"
out=$(in_pc olmaro --version 2>&1)
[ "$out" = "olmaro $upstream" ] && ok "olmaro --version: $out" || fail "olmaro --version printed \"$out\""
files=$(in_pc dpkg -L olmaro)

step "the classroom file, made once with its password's hash, for every PC"
# As docs/technician.md says: the example with the classroom's values, the hash written into it
# by the installed program, in a mount namespace of its own so that this PC's /etc/xdg is not
# touched; the file is then the same for every PC.
teacher="Madame Lenoir"
password="Ardoise-Bleue-7"
school=/srv/ecole/olmaro
template=$pc/root/classe/olmaro/olmaro.conf
mkdir -p "$(dirname "$template")"
sed -e "s|^libraryRoot=.*|libraryRoot=$school|" -e "s|^teacherName=.*|teacherName=$teacher|" \
    "$pc/usr/share/doc/olmaro/examples/olmaro.conf" >"$template"
out=$(printf '%s\n' "$password" | in_pc unshare -m sh -c \
    'mkdir -p /etc/xdg && mount --bind /root/classe /etc/xdg && olmaro --set-teacher-password --system' 2>&1)
rc=$?
if [ "$rc" -eq 0 ] && grep -qE '^teacherPasswordHash="\$argon2id\$v=19\$m=[0-9]+,t=[0-9]+,p=1\$[^<]' "$template"; then
    ok "the hash is in the template"
else
    fail "olmaro --set-teacher-password --system exited with $rc: $out"
    cat "$template"
fi
[ ! -e "$pc/etc/xdg/olmaro/olmaro.conf" ] && ok "and this PC's /etc/xdg was not touched" ||
    fail "making the template wrote /etc/xdg/olmaro/olmaro.conf"
cp "$template" "$work/depot/classroom.conf"
if in_pc bash /mnt/depot/classroom-pc.sh --repository file:/mnt/depot/olmaro \
    --classroom /mnt/depot/classroom.conf >"$work/install.log" 2>&1; then
    ok "tools/classroom-pc.sh --classroom: $(tail -1 "$work/install.log")"
else
    fail "tools/classroom-pc.sh --classroom failed:"
    tail -30 "$work/install.log"
fi
[ "$(stat -c '%a %U' "$pc/etc/xdg/olmaro/olmaro.conf" 2>/dev/null)" = "644 root" ] &&
    ok "/etc/xdg/olmaro/olmaro.conf: root's, mode 644" || fail "the classroom file is not root's with mode 644"
# The school's library, root's as a read-only share is: the sample library and one text without
# questions yet.
mkdir -p "$pc$school"
cp -r "$pc/usr/share/olmaro/." "$pc$school/"
printf 'Le vent se lève. Les volets claquent et le chat file sous le lit.\r\n' >"$pc$school/textes/orage.txt"
chmod -R u=rwX,go=rX "$pc/srv/ecole"
in_pc useradd --create-home --uid 2001 --user-group eleve
step "a desktop: Xvfb and openbox"
display=""
first=$((RANDOM % 200))
for i in $(seq 0 199); do
    n=$((150 + (first + i) % 200))
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -e "/tmp/.X11-unix/X$n" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
    done
    if [ -e "/tmp/.X11-unix/X$n" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
        display=$n
        desktop_pids+=("$xvfb_pid")
        break
    fi
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
done
if [ -z "$display" ]; then
    fail "Xvfb did not start"
    finish
fi
x11() { env -i PATH=/usr/bin:/bin LANG=C.UTF-8 DISPLAY=":$display" "$@"; }
mkdir -p "$pc/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$pc/tmp/.X11-unix" && mounts+=("$pc/tmp/.X11-unix")
x11 setxkbmap -layout fr
x11 openbox --sm-disable >/dev/null 2>&1 &
desktop_pids+=("$!")
for _ in $(seq 100); do
    x11 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
ok "display :$display"

# The id of a visible window whose title is exactly $1 (or, with $1 empty, matches the regular
# expression $2), other than the window $not.
not=""
find_window() {
    local id name
    for id in $(x11 xdotool search --onlyvisible --name 'Olmaro' 2>/dev/null); do
        [ "$id" = "$not" ] && continue
        name=$(x11 xdotool getwindowname "$id" 2>/dev/null)
        if { [ -n "$1" ] && [ "$name" = "$1" ]; } || { [ -n "${2:-}" ] && [[ $name =~ $2 ]]; }; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
wait_window() {
    local id
    for _ in $(seq 600); do
        id=$(find_window "$@") && { echo "$id"; return 0; }
        kill -0 "$program_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
shot() { x11 import -window root "$shots/$1.png"; }
answer() {  # types $2 into the box $1 and presses Return
    x11 xdotool windowactivate --sync "$1" >/dev/null 2>&1
    x11 xdotool type --delay 40 "$2"
    x11 xdotool key --delay 60 Return
}

# Checks the window of the user $1 (screenshot $2), then ends the program with F12.
check_window_and_quit() {
    local main width height colours geometry rc
    main=$(wait_window "" "^Olmaro: .*Utilisateur: $1\$")
    if [ -z "$main" ]; then
        fail "the window did not show for $1"
        shot "$2-no-window"
        cat "$shots/olmaro-output.txt"
        return
    fi
    ok "the window shows, signed in as $1"
    sleep 0.5  # let it paint once
    shot "$2"
    geometry=$(x11 xwininfo -id "$main")
    width=$(sed -nE 's/^ *Width: ([0-9]+)/\1/p' <<<"$geometry")
    height=$(sed -nE 's/^ *Height: ([0-9]+)/\1/p' <<<"$geometry")
    [ "${width:-0}" -ge 794 ] && [ "${height:-0}" -ge 559 ] && ok "window of ${width}x${height}" ||
        fail "the window is ${width}x${height}, smaller than 794x559"
    # A window that shows draws its lists, texts and menus: far more than a few flat colours.
    colours=$(convert "$shots/$2.png" -format %k info:)
    [ "${colours:-0}" -gt 64 ] && ok "the screenshot holds $colours colours" ||
        fail "the screenshot holds only $colours colours: the window looks empty"
    x11 xdotool windowactivate --sync "$main" >/dev/null 2>&1
    x11 xdotool key F12
    for _ in $(seq 100); do
        kill -0 "$program_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$program_pid" 2>/dev/null; then
        fail "F12 did not end the program"
        kill "$program_pid"
    fi
    wait "$program_pid"
    rc=$?
    [ "$rc" -eq 0 ] && ok "F12 ended the program (exit 0)" || fail "the program exited with $rc"
    desktop_pids=("${desktop_pids[@]:1}")
}

# Starts the installed program on the PC as the pupils' account, with a fresh home folder $1 (below
# /home/eleve) and no print queue.
start_program() {
    local home=/home/eleve/$1
    rm -rf "$pc$home"
    mkdir -p "$pc$home/runtime"
    chroot "$pc" chown -R eleve:eleve "$home"
    chmod 700 "$pc$home/runtime"
    chroot --userspec=eleve:eleve "$pc" /usr/bin/env -i PATH=/usr/bin:/bin HOME="$home" USER=eleve \
        DISPLAY=":$display" LANG=C.UTF-8 XDG_RUNTIME_DIR="$home/runtime" \
        CUPS_SERVER="$home/no-cups.sock" QT_QPA_PLATFORM=xcb /usr/bin/olmaro \
        >>"$shots/olmaro-output.txt" 2>&1 </dev/null &
    program_pid=$!
    desktop_pids=("$program_pid" "${desktop_pids[@]}")
}

step "on the PC: a pupil's first run, without the classroom file"
# Moved aside for this run: the program then makes the pupil's own library.
mv "$pc/etc/xdg/olmaro/olmaro.conf" "$work/classroom-aside.conf"
start_program first
signin=$(wait_window "Olmaro 3.0")
if [ -z "$signin" ]; then
    fail "no sign-in box within 60 s"
    shot 01-no-signin
    cat "$shots/olmaro-output.txt"
else
    ok "the sign-in box shows"
    shot 01-signin
    if [ -d "$pc/home/eleve/first/olmaro" ] && diff -r "$pc/usr/share/olmaro" "$pc/home/eleve/first/olmaro" >"$work/diff.txt"; then
        ok "~/olmaro was made, the same as /usr/share/olmaro"
    else
        fail "~/olmaro is missing or differs from /usr/share/olmaro"
    fi
    answer "$signin" "Nina"
    check_window_and_quit "Nina" 02-pupil-window
fi
mv "$work/classroom-aside.conf" "$pc/etc/xdg/olmaro/olmaro.conf"

step "on the PC: the faces of the window"
echo "   fontconfig's sans-serif on this PC: $(in_pc fc-match sans-serif 2>&1)"
faces=$(chroot --userspec=eleve:eleve "$pc" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/eleve \
    LANG=C.UTF-8 fc-match -f '%{family}\n' 'Liberation Sans' 2>/dev/null)
[ "$faces" = "Liberation Sans" ] && ok "Liberation Sans, the controls' face, is on the PC" ||
    fail "Liberation Sans is not on the PC (fc-match gives \"$faces\")"

step "on the PC: the classroom's teacher"
out=$(chroot --userspec=eleve:eleve "$pc" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/eleve LANG=C.UTF-8 \
    olmaro --check 2>&1)
rc=$?
expected="$school/textes/orage.txt:1: le texte n'a pas de fichier de questions : on attendait $school/textes/qcm/orage.qst."
[ "$rc" -eq 1 ] && grep -qxF "$expected" <<<"$out" &&
    ok "olmaro --check checks the classroom's library: one problem, textes/orage.txt (exit 1)" ||
    { fail "olmaro --check exited with $rc and did not name textes/orage.txt:"; echo "$out"; }
start_program classroom
signin=$(wait_window "Olmaro 3.0")
if [ -n "$signin" ]; then
    answer "$signin" "$teacher"
    password_box=$(not=$signin wait_window "Olmaro 3.0")
    shot 03-teacher-password
    [ -n "$password_box" ] && answer "$password_box" "$password"
    greeting=$(wait_window "Olmaro: édition")
    if [ -n "$greeting" ]; then
        ok "the classroom's teacher name and password give the teacher's rights"
        shot 04-teacher-greeting
        x11 xdotool windowactivate --sync "$greeting" >/dev/null 2>&1
        x11 xdotool key Return
        check_window_and_quit "$teacher" 05-teacher-window
    else
        fail "no teacher's greeting after the classroom's teacher name and password"
        shot 04-no-greeting
    fi
    [ -e "$pc/home/eleve/classroom/olmaro" ] && fail "~/olmaro was made although the classroom names its library" ||
        ok "the classroom's library is used: no ~/olmaro made"
else
    fail "no sign-in box within 60 s"
    shot 03-no-signin
fi
for pid in "${desktop_pids[@]}"; do kill "$pid" 2>/dev/null; done
for pid in "${desktop_pids[@]}"; do wait "$pid" 2>/dev/null; done
desktop_pids=()

step "apt-get purge olmaro"
if in_pc env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q olmaro >"$work/purge.log" 2>&1; then
    ok "purged"
else
    fail "apt-get purge olmaro failed:"
    cat "$work/purge.log"
fi
status=$(in_pc dpkg-query -W -f='${Status}' olmaro 2>/dev/null)
[ -z "$status" ] || [ "$status" = "unknown ok not-installed" ] && ok "dpkg no longer knows olmaro" ||
    fail "dpkg-query still says \"$status\""
left=""
while read -r path; do
    [ -f "$pc$path" ] && left+=" $path"
done <<<"$files"
[ -z "$left" ] && ok "no file of the package is left" || fail "left after the purge:$left"
[ -f "$pc/etc/xdg/olmaro/olmaro.conf" ] && ok "the classroom file, the technician's, stays" ||
    fail "the purge removed the classroom file, which belongs to no package"
finish
