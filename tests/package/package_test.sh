#!/usr/bin/env bash
# The Debian package as a school's technician meets it: built, checked by lintian, installed with
# dpkg into this machine, run once in a real window with a fresh home folder, and removed without a
# trace.
#
#   tests/package/package_test.sh [PACKAGE.deb]
#
# Without an argument the package is built first (tools/package.sh, in build-package/). Installing
# needs root: as another user, the checks of the package file still run, then the script says that
# the rest was skipped and exits with 77. Exit 0: all passed; 1: a check failed.
# Screenshots and the program's output go to $OLMARO_PACKAGE_SHOTS (build-package/package-screenshots).
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$(pwd)
started=$SECONDS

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
        echo "package test: the package file passed; installing, running and removing it SKIPPED"
    else
        echo "package test: passed"
    fi
    exit "${1:-0}"
}

if [ $# -ge 1 ]; then
    deb=$1
else
    step "building the package"
    deb=$(tools/package.sh | tail -1) || {
        fail "tools/package.sh could not build the package"
        finish
    }
fi
[ -f "$deb" ] || {
    fail "no package at $deb"
    finish
}
deb=$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")
version=$(dpkg-deb -f "$deb" Version)
shots=${OLMARO_PACKAGE_SHOTS:-$root/build-package/package-screenshots}
rm -rf "$shots"
mkdir -p "$shots"
work=$(mktemp -d /tmp/olmaro-package.XXXXXX)
chmod 755 "$work"

# --- the package file ----------------------------------------------------------------------------

step "the package file: $(basename "$deb")"
[ "$(basename "$deb")" = "olmaro_${version}_amd64.deb" ] && ok "named olmaro_${version}_amd64.deb" ||
    fail "the package is named $(basename "$deb"), not olmaro_${version}_amd64.deb"

listing=$(dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|')
for path in /usr/bin/olmaro /usr/share/applications/olmaro.desktop \
    /usr/share/icons/hicolor/scalable/apps/olmaro.svg /usr/share/icons/hicolor/64x64/apps/olmaro.png \
    /usr/share/man/man1/olmaro.1.gz /usr/share/doc/olmaro/copyright /usr/share/doc/olmaro/changelog.gz \
    /usr/share/doc/olmaro/examples/olmaro.conf /usr/share/olmaro/manuel.txt /usr/share/olmaro/textes/ \
    /usr/share/olmaro/textes/qcm/; do
    grep -qxF "$path" <<<"$listing" && ok "holds $path" || fail "$path is missing from the package"
done

dpkg-deb -x "$deb" "$work/unpacked"

step "dependencies"
depends=$(dpkg-deb -f "$deb" Depends)
depends_on() {  # the package name $1, with or without a version
    tr ',|' '\n\n' <<<"$depends" | sed -E 's/^ *//; s/[ (].*//' | grep -qxF -- "$1"
}
# The first ones come from dpkg-shlibdeps, the others are named by hand: they are what the program
# needs without linking to it (fonts asked for by name, among them the reading font OpenDyslexic,
# the French words of the dialogs' buttons).
for package in libqt6widgets6 libqt6printsupport6 libsodium23 libc6 fonts-liberation2 \
    fonts-comic-neue fonts-opendyslexic qt6-translations-l10n; do
    depends_on "$package" && ok "depends on $package" ||
        fail "the package does not depend on $package (Depends: $depends)"
done
# Whatever the program links to, now or after the next change: each library it needs comes from a
# package it depends on.
program=$work/unpacked/usr/bin/olmaro
needed=$(objdump -p "$program" | awk '$1 == "NEEDED" {print $2}')
[ -n "$needed" ] || fail "objdump finds no library that the program needs"
for soname in $needed; do
    file=$(ldconfig -p | awk -v name="$soname" '$1 == name && /x86-64/ {print $NF; exit}')
    owner=""
    for candidate in "$file" "${file/#\/usr\/lib/\/lib}" "${file/#\/lib/\/usr\/lib}"; do
        [ -n "$candidate" ] || continue
        owner=$(dpkg -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1) && [ -n "$owner" ] && break
    done
    if [ -z "$owner" ]; then
        fail "no installed package holds $soname, which the program needs"
    elif depends_on "$owner"; then
        ok "needs $soname: depends on $owner"
    else
        fail "the program needs $soname from $owner, but the package does not depend on it"
    fi
done
# Libraries whose work is done by plugins they load: the plugin's package is a dependency too.
if grep -qx 'libQt6TextToSpeech.so.6' <<<"$needed"; then
    for package in qt6-speech-speechd-plugin speech-dispatcher-espeak-ng; do
        depends_on "$package" && ok "reads aloud: depends on $package" ||
            fail "the program reads aloud but the package does not depend on $package"
    done
fi
# The package's version is the one its changelog and its manual page give.
changelog_version=$(zcat "$work/unpacked/usr/share/doc/olmaro/changelog.gz" |
    sed -nE '1s/^olmaro \(([^)]*)\).*/\1/p')
[ "$changelog_version" = "$version" ] && ok "the changelog's last entry is version $version" ||
    fail "the changelog's last entry is version \"$changelog_version\", the package's $version"
zcat "$work/unpacked/usr/share/man/man1/olmaro.1.gz" | head -1 | grep -qF "\"olmaro $version\"" &&
    ok "the manual page is of version $version" || fail "the manual page names another version"
# One sample library: what the package installs is the folder the program carries in its resources.
if diff -r "$root/assets/library" "$work/unpacked/usr/share/olmaro" >"$work/diff.txt"; then
    ok "/usr/share/olmaro is assets/library, file for file"
else
    fail "/usr/share/olmaro differs from assets/library:"
    cat "$work/diff.txt"
fi

# The example classroom file is the technician's guide's, line for line.
example=$work/unpacked/usr/share/doc/olmaro/examples/olmaro.conf
sed -n '/^; \/etc\/xdg\/olmaro\/olmaro.conf/,/^```/p' "$root/docs/technician.md" | sed '$d' >"$work/readme.conf"
if [ -s "$work/readme.conf" ] && diff "$work/readme.conf" "$example" >"$work/diff.txt"; then
    ok "the example olmaro.conf is the technician's guide's"
else
    fail "the example olmaro.conf differs from the classroom example of docs/technician.md:"
    cat "$work/diff.txt"
fi

step "lintian"
lintian --info --display-info --pedantic --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1
lintian_rc=$?
grep -v '^running with root privileges' "$work/lintian.txt" | grep -E '^[EWIP]: ' | sed 's/^/   /'
count_tags() { grep -c "^$1: " "$work/lintian.txt"; }
summary="$(count_tags E) errors, $(count_tags W) warnings, $(count_tags I) info, $(count_tags P) pedantic"
if [ "$lintian_rc" -eq 0 ]; then
    ok "lintian: no error, no warning ($summary)"
else
    fail "lintian reported errors or warnings (${summary})"
    cat "$work/lintian.txt"
fi

step "desktop entry"
if desktop-file-validate "$work/unpacked/usr/share/applications/olmaro.desktop"; then
    ok "desktop-file-validate accepts the packaged entry"
else
    fail "desktop-file-validate rejects the packaged entry"
fi

if [ "$(id -u)" -ne 0 ]; then
    echo
    echo "   SKIPPED: installing, running and removing the package need root (this is uid $(id -u))."
    echo "   Run tests/package/package_test.sh as root (CI does) for those checks."
    rm -rf "$work"
    finish 77
fi

# --- installed on this machine --------------------------------------------------------------------

installed_paths=(/usr/bin/olmaro /usr/share/olmaro /usr/share/doc/olmaro
    /usr/share/applications/olmaro.desktop /usr/share/man/man1/olmaro.1.gz
    /usr/share/icons/hicolor/scalable/apps/olmaro.svg /usr/share/icons/hicolor/64x64/apps/olmaro.png
    /usr/share/lintian/overrides/olmaro)

if dpkg-query -W -f='${Status}' olmaro 2>/dev/null | grep -q 'installed'; then
    fail "olmaro is already installed on this machine; remove it (dpkg --purge olmaro) and run again"
    finish
fi
for path in "${installed_paths[@]}"; do
    if [ -e "$path" ]; then
        fail "$path exists before the package is installed; the test would install over it"
        finish
    fi
done

# Another apt or dpkg may hold the lock for a while: wait for it, a bounded time.
dpkg_waiting() {
    local log=$work/dpkg.log tries=0
    while true; do
        "$@" >"$log" 2>&1 && { cat "$log"; return 0; }
        if grep -qi 'lock' "$log" && [ $tries -lt 120 ]; then
            tries=$((tries + 1))
            sleep 5
            continue
        fi
        cat "$log"
        return 1
    done
}

installed=0
remove_package() {
    [ "$installed" -eq 1 ] || return 0
    dpkg_waiting dpkg --purge olmaro >/dev/null
    installed=0
}
desktop_pids=()
cleanup() {
    for pid in "${desktop_pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${desktop_pids[@]}"; do wait "$pid" 2>/dev/null; done
    desktop_pids=()
    remove_package
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

step "dpkg -i"
if dpkg_waiting dpkg -i "$deb" | sed 's/^/   /'; then
    installed=1
    ok "installed"
else
    installed=1
    echo "   dpkg -i left dependencies missing; apt-get install -f"
    if DEBIAN_FRONTEND=noninteractive dpkg_waiting apt-get -o DPkg::Lock::Timeout=600 install -f -y -q |
        sed 's/^/   /'; then
        ok "installed with its dependencies"
    fi
fi
status=$(dpkg-query -W -f='${Status} ${Version}' olmaro 2>/dev/null)
if [ "$status" = "install ok installed $version" ]; then
    ok "dpkg-query: $status"
else
    fail "dpkg-query says \"$status\", not \"install ok installed $version\""
    finish
fi

if out=$(dpkg --verify olmaro 2>&1) && [ -z "$out" ]; then
    ok "dpkg --verify: every installed file matches its checksum"
else
    fail "dpkg --verify olmaro: $out"
fi

step "the installed program"
[ "$(command -v olmaro)" = /usr/bin/olmaro ] && ok "olmaro is /usr/bin/olmaro" ||
    fail "olmaro on the PATH is \"$(command -v olmaro)\", not /usr/bin/olmaro"
out=$(olmaro --version 2>&1)
[ "$out" = "olmaro $version" ] && ok "olmaro --version: $out" ||
    fail "olmaro --version printed \"$out\", not \"olmaro $version\""
if grep -rqs '^path-exclude.*/usr/share/man' /etc/dpkg/dpkg.cfg.d/; then
    echo "   NOTE: this machine's dpkg leaves manual pages out (path-exclude): man is not tried"
elif [ "$(man -w olmaro 2>/dev/null)" = /usr/share/man/man1/olmaro.1.gz ]; then
    ok "man -w olmaro finds the manual page"
else
    fail "man does not find the installed manual page"
fi
# The manual page reads without a warning from groff and tells of every option and every setting
# that the program's own help names.
page=/usr/share/man/man1/olmaro.1.gz
[ -e "$page" ] || page=$work/unpacked/usr/share/man/man1/olmaro.1.gz
manual=$(LANG=C.UTF-8 MANWIDTH=250 man --warnings -l "$page" 2>"$work/man-warnings.txt")
if [ -s "$work/man-warnings.txt" ]; then
    fail "groff warns about the manual page:"
    cat "$work/man-warnings.txt"
else
    ok "the manual page reads without a warning"
fi
help=$(olmaro --help 2>&1)
words=$(grep -oE -- '--[a-z][a-z-]+' <<<"$help" | sort -u)
words+=" "$(sed -nE 's/^Réglages : .*\((.*)\).*/\1/p' <<<"$help" | tr -d ',')
[ -n "$(sed -nE 's/^Réglages : .*\((.*)\).*/\1/p' <<<"$help")" ] ||
    fail "olmaro --help names no setting (no line \"Réglages : ... (KEY, ...)\")"
for word in $words; do
    grep -qF -- "$word" <<<"$manual" && ok "the manual page tells of $word" ||
        fail "olmaro --help names $word, the manual page does not"
done
if desktop-file-validate /usr/share/applications/olmaro.desktop; then
    ok "desktop-file-validate /usr/share/applications/olmaro.desktop"
else
    fail "desktop-file-validate rejects the installed entry"
fi

# The check a technician runs after mounting, on the installed sample library: all well.
out=$(olmaro --check /usr/share/olmaro 2>&1)
rc=$?
echo "$out" | sed 's/^/   | /'
[ "$rc" -eq 0 ] && ok "olmaro --check /usr/share/olmaro: all well (exit 0)" ||
    fail "olmaro --check /usr/share/olmaro exited with $rc, not 0"

# --- in a real window ----------------------------------------------------------------------------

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
x11 setxkbmap -layout fr
x11 openbox --sm-disable >/dev/null 2>&1 &
desktop_pids+=("$!")
for _ in $(seq 100); do
    x11 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
ok "display :$display"

# Runs a command with the folder $1 mounted over /etc/xdg, in a mount namespace of its own: the
# program reads the classroom file only at /etc/xdg/olmaro/olmaro.conf, and this machine's stays
# untouched.
in_classroom=(unshare -m --propagation private sh -c 'mount --bind "$0" /etc/xdg && exec "$@"')

# Starts the installed program for the user whose home folder is $1, with $2 standing for /etc/xdg:
# nothing of this machine's own settings, no print queue, and a session bus of its own, as every
# desktop has one (without it the program would first wait for D-Bus). The user is an ordinary
# account (nobody's ids), as a pupil's is: the installed files and the classroom file, root's, can
# be read but not written.
pupil_uid=65534
pupil_gid=65534
pupil_env() {  # sets program_env to run a command as that user
    local home=$1 classroom=$2
    mkdir -p "$home/.config" "$home/runtime" "$classroom"
    chown -R "$pupil_uid:$pupil_gid" "$home"
    chmod 700 "$home" "$home/runtime"
    program_env=("${in_classroom[@]}" "$classroom"
        setpriv --reuid="$pupil_uid" --regid="$pupil_gid" --clear-groups
        env -i PATH=/usr/bin:/bin HOME="$home" USER=nobody DISPLAY=":$display" LANG=C.UTF-8
        XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/runtime"
        XDG_DATA_HOME="$home/.local/share" XDG_CACHE_HOME="$home/.cache"
        CUPS_SERVER="$home/no-cups.sock" QT_QPA_PLATFORM=xcb)
}
start_program() {
    pupil_env "$1" "$2"
    "${program_env[@]}" dbus-run-session -- /usr/bin/olmaro >>"$shots/olmaro-output.txt" 2>&1 \
        </dev/null &
    program_pid=$!
    desktop_pids=("$program_pid" "${desktop_pids[@]}")
}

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

step "a first run with a fresh home folder"
home=$work/home
start_program "$home" "$work/no-classroom"
signin=$(wait_window "Olmaro 3.0")
if [ -z "$signin" ]; then
    fail "no sign-in box within 60 s"
    shot 01-no-signin
    cat "$shots/olmaro-output.txt"
    finish
fi
ok "the sign-in box shows"
shot 01-signin
# The first run made the library, from the same files as /usr/share/olmaro.
if [ -d "$home/olmaro" ] && diff -r /usr/share/olmaro "$home/olmaro" >"$work/diff.txt"; then
    ok "~/olmaro was created, the same as /usr/share/olmaro"
    owner=$(stat -c %u:%g "$home/olmaro")
    [ "$owner" = "$pupil_uid:$pupil_gid" ] && ok "~/olmaro belongs to the pupil's account ($owner)" ||
        fail "~/olmaro belongs to $owner, not to the pupil's account $pupil_uid:$pupil_gid"
else
    fail "~/olmaro is missing or differs from /usr/share/olmaro:"
    cat "$work/diff.txt" 2>/dev/null
fi
answer "$signin" "Nina"
check_window_and_quit "Nina" 02-pupil-window

# The example classroom file, filled in as docs/technician.md says: the library and the
# teacher come from the classroom file, the password's hash from the command that makes it. The
# school's library is root's, as a share mounted read-only for pupils is: the sample library and
# one more text, not yet given its questions.
step "a classroom configuration: library, teacher name and password hash"
school=$work/ecole/olmaro
mkdir -p "$school"
cp -r /usr/share/olmaro/. "$school/"
printf 'Le vent se lève. Les volets claquent et le chat file sous le lit.\r\n' \
    >"$school/textes/orage.txt"
chmod -R u=rwX,go=rX "$work/ecole"
teacher="Madame Lenoir"
password="Ardoise-Bleue-7"
classroom_file=$work/classroom/olmaro/olmaro.conf
mkdir -p "$work/classroom/olmaro"
chmod 755 "$work/classroom" "$work/classroom/olmaro"
sed -e "s|^libraryRoot=.*|libraryRoot=$school|" -e "s|^teacherName=.*|teacherName=$teacher|" \
    "$example" >"$classroom_file"
chmod 644 "$classroom_file"
# The password for the whole classroom, as root: it replaces the example's hash line.
out=$(printf '%s\n' "$password" | "${in_classroom[@]}" "$work/classroom" \
    env -i PATH=/usr/bin:/bin HOME="$work/technician" XDG_CONFIG_HOME="$work/technician/.config" \
    /usr/bin/olmaro --set-teacher-password --system 2>&1)
rc=$?
if [ "$rc" -eq 0 ] && grep -qE '^teacherPasswordHash="\$argon2id\$v=19\$m=[0-9]+,t=[0-9]+,p=1\$[^<]' \
    "$classroom_file" && [ "$(stat -c %a "$classroom_file")" = 644 ]; then
    ok "olmaro --set-teacher-password --system wrote the hash into the classroom file (mode 644)"
else
    fail "olmaro --set-teacher-password --system exited with $rc: $out"
    cat "$classroom_file"
fi
[ ! -e "$work/technician/.config/olmaro/olmaro.conf" ] && ok "and nothing into root's own settings" ||
    fail "olmaro --set-teacher-password --system wrote into root's own settings too"
home=$work/classroom-home
# The technician's check after mounting, under the pupil's account and without a path: it checks
# the classroom's library and finds the text without questions.
pupil_env "$home" "$work/classroom"
out=$("${program_env[@]}" /usr/bin/olmaro --check 2>&1)
rc=$?
echo "$out" | sed 's/^/   | /'
expected="$school/textes/orage.txt:1: le texte n'a pas de fichier de questions : on attendait $school/textes/qcm/orage.qst."
if [ "$rc" -eq 1 ] && grep -qxF "$expected" <<<"$out"; then
    ok "olmaro --check checks the classroom's library: one problem, textes/orage.txt (exit 1)"
else
    fail "olmaro --check exited with $rc and did not name textes/orage.txt in the classroom's library"
fi
start_program "$home" "$work/classroom"
signin=$(wait_window "Olmaro 3.0")
if [ -n "$signin" ]; then
    answer "$signin" "$teacher"
    # The teacher's name asks for the password; a pupil's would not.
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
    [ -e "$home/olmaro" ] && fail "~/olmaro was made although the classroom names its library" ||
        ok "the classroom's library is used: no ~/olmaro made"
else
    fail "no sign-in box within 60 s"
    shot 03-no-signin
fi

for pid in "${desktop_pids[@]}"; do kill "$pid" 2>/dev/null; done
for pid in "${desktop_pids[@]}"; do wait "$pid" 2>/dev/null; done
desktop_pids=()

# --- removed without a trace ----------------------------------------------------------------------

step "dpkg --purge"
if dpkg_waiting dpkg --purge olmaro | sed 's/^/   /'; then
    installed=0
    ok "purged"
else
    fail "dpkg --purge olmaro failed"
fi
status=$(dpkg-query -W -f='${Status}' olmaro 2>/dev/null)
[ -z "$status" ] || [ "$status" = "unknown ok not-installed" ] && ok "dpkg no longer knows olmaro" ||
    fail "dpkg-query still says \"$status\""
left=0
for path in "${installed_paths[@]}"; do
    [ -e "$path" ] && { fail "$path is left after the removal"; left=1; }
done
[ "$left" -eq 0 ] && ok "nothing left of the package"
finish
