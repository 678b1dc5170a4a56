#include "library/places.h"

#include <QDir>
#include <QSet>
#include <QStorageInfo>

#include "files/sharedfiles.h"

#include "state/settings.h"

namespace olmaro {

namespace {

// File systems that hold no user files: the kernel's windows on itself, memory-only scratch
// space, container layers and read-only package images.
bool isPseudoFileSystem(const QByteArray& type) {
    static const QSet<QByteArray> pseudo = {
        "proc",        "sysfs",    "devtmpfs",        "devpts",      "tmpfs",     "ramfs",
        "cgroup",      "cgroup2",  "securityfs",      "pstore",      "debugfs",   "tracefs",
        "configfs",    "fusectl",  "mqueue",          "hugetlbfs",   "bpf",       "autofs",
        "binfmt_misc", "nsfs",     "efivarfs",        "rpc_pipefs",  "nfsd",      "selinuxfs",
        "overlay",     "squashfs", "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs"};
    return pseudo.contains(type);
}

bool isUnder(const QString& path, const QString& folder) {
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// Mount points of the system's own machinery; removable media mounted under /run/media stay.
bool isSystemMountPoint(const QString& path) {
    if (isUnder(path, QStringLiteral("/run/media"))) return false;
    for (const char* folder : {"/proc", "/sys", "/dev", "/run", "/snap", "/boot"})
        if (isUnder(path, QLatin1String(folder))) return true;
    return false;
}

QString volumeLabel(const Volume& volume, const QString& path) {
    if (path == QLatin1String("/")) return QStringLiteral("Racine du système : /");
    if (!volume.name.isEmpty() && volume.name != path)
        return QStringLiteral("%1 : %2").arg(volume.name, path);
    return path;
}

}  // namespace

QList<Place> placesFrom(const QString& libraryRoot, const QString& home,
                        const QList<Volume>& volumes) {
    QList<Place> places;
    QSet<QString> seen;
    auto add = [&](const QString& label, const QString& path) {
        if (path.isEmpty() || seen.contains(path)) return;
        seen.insert(path);
        places.append({label, path});
    };

    const QString root = QDir::cleanPath(libraryRoot);
    add(QStringLiteral("c: %1").arg(root), root);
    const QString homeFolder = QDir::cleanPath(home);
    add(QStringLiteral("Dossier personnel : %1").arg(homeFolder), homeFolder);

    for (const Volume& volume : volumes) {
        if (!volume.valid || !volume.ready || volume.rootPath.isEmpty()) continue;
        const QString path = QDir::cleanPath(volume.rootPath);
        // The root of the tree always stays, whatever holds it: from it every folder is reached.
        if (path != QLatin1String("/") &&
            (isPseudoFileSystem(volume.fileSystemType) || isSystemMountPoint(path)))
            continue;
        add(volumeLabel(volume, path), path);
    }
    return places;
}

QList<Place> browsePlaces(const Settings& settings) {
    // Each volume is asked for its state, and a share whose server went away answers only after
    // seconds: past the bound the list has the library and the home folder only.
    const std::optional<QList<Volume>> volumes = runWithin(kFileWaitLimit, []() {
        QList<Volume> found;
        for (const QStorageInfo& storage : QStorageInfo::mountedVolumes())
            found.append({storage.rootPath(), storage.name(), storage.fileSystemType(),
                          storage.isValid(), storage.isReady()});
        return found;
    });
    return placesFrom(settings.libraryRoot, QDir::homePath(), volumes.value_or(QList<Volume>()));
}

}  // namespace olmaro
