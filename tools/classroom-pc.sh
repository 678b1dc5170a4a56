#!/usr/bin/env bash
# Sets one classroom PC up without a question, as root (docs/technician.md): the same command on
# each of the class's PCs, over ssh or from a stick.
#
#   tools/classroom-pc.sh --repository URI [--classroom FILE] [--share-config FILE]
#
# --repository  where tools/classroom-repository.sh put the packages: http://server/olmaro or a
#               folder (file:/mnt/depot/olmaro); apt then installs Olmaro with what it depends on,
#               and upgrades it with the rest of the system.
# --classroom   the classroom file made once for all PCs, with its password's hash; installed as
#               /etc/xdg/olmaro/olmaro.conf (root's, mode 644). Without it, the package alone:
#               the first PC, where that file is made.
# --share-config  this PC's smbnetfs configuration (the share's account and password); installed
#               as /etc/olmaro/smbnetfs.conf (mode 600), with the unit that mounts the share at
#               boot, which is enabled and started.
set -euo pipefail
repository="" classroom="" share=""
while [ $# -gt 0 ]; do
    case $1 in
        --repository) repository=$2; shift 2 ;;
        --classroom) classroom=$2; shift 2 ;;
        --share-config) share=$2; shift 2 ;;
        *) sed -n '2,16s/^# \{0,1\}//p' "$0"; exit 2 ;;
    esac
done
[ -n "$repository" ] || { sed -n '2,16s/^# \{0,1\}//p' "$0"; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "classroom-pc.sh: run it as root" >&2; exit 1; }
if [ -n "$classroom" ]; then
    [ -f "$classroom" ] || { echo "classroom-pc.sh: no classroom file $classroom" >&2; exit 1; }
    grep -qE '^teacherPasswordHash="\$argon2id\$v=[0-9]+\$m=[0-9]+,t=[0-9]+,p=[0-9]+\$[A-Za-z0-9+/]+\$[A-Za-z0-9+/]+"$' \
        "$classroom" || {
        echo "classroom-pc.sh: $classroom holds no password hash (docs/technician.md says how to make it)" >&2
        exit 1
    }
fi

# The classroom's repository, for this PC's apt: its packages only, not trusted for any other.
echo "deb [trusted=yes] $repository ./" >/etc/apt/sources.list.d/olmaro-classroom.list
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q olmaro

if [ -n "$classroom" ]; then
    install -d -m 755 /etc/xdg/olmaro
    install -m 644 -o root -g root "$classroom" /etc/xdg/olmaro/olmaro.conf
fi

if [ -n "$share" ]; then
    apt-get install -y -q smbnetfs fuse3
    install -d -m 755 /etc/olmaro
    install -m 600 -o root -g root "$share" /etc/olmaro/smbnetfs.conf
    install -m 644 /usr/share/doc/olmaro/examples/olmaro-share.service /etc/systemd/system/
    if [ -d /run/systemd/system ]; then
        systemctl daemon-reload
        systemctl enable --now olmaro-share.service
    else
        systemctl enable olmaro-share.service
    fi
fi
echo "classroom-pc.sh: olmaro $(dpkg-query -W -f='${Version}' olmaro) installed on $(hostname)"
