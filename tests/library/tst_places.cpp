// The place list (Drive1): the library root standing for "c:", the home folder, then the
// volumes that hold files, and choosing a place through the list chain.
#include <QtTest>

#include "library/editing.h"
#include "library/places.h"
#include "state/settings.h"
#include "tests/support/fakewindow.h"

using namespace olmaro;
using namespace olmaro::testing;

namespace {

// "root;name;type" or "root;name;type;not ready" or "root;name;type;invalid".
QList<Volume> volumesFrom(const QStringList& descriptions) {
    // Each description needs at least its two semicolons, because three fields are read without a
    // check. "/;;ext4" gives the root "/", an empty name and the type ext4.
    QList<Volume> volumes;
    for (const QString& d : descriptions) {
        const QStringList f = d.split(QLatin1Char(';'));
        Volume v{f[0], f[1], f[2].toLatin1()};
        if (f.size() > 3) {
            // A fourth field clears one flag and leaves the other true: "not ready" gives ready
            // false and valid true, "invalid" the reverse. With three fields the defaults of
            // Volume stand.
            v.ready = f[3] != QLatin1String("not ready");
            v.valid = f[3] != QLatin1String("invalid");
        }
        volumes.append(v);
    }
    return volumes;
}

// Joins label and path in one string for each place, so a single comparison checks both along with
// the order of the list.
QStringList shown(const QList<Place>& places) {
    QStringList lines;
    for (const Place& p : places) lines.append(p.label + QStringLiteral(" -> ") + p.path);
    return lines;
}

}  // namespace

// The table rows give placesFrom an invented set of volumes, so their results do not depend on the
// machine. The last slot asks the real system and checks only what holds on any of them.
class TestPlaces : public QObject {
    Q_OBJECT

private slots:
    // Keeps QStandardPaths away from the user's own folders for the whole run.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void places_data();
    void places();
    void placesOfThisSystem();
};

void TestPlaces::places_data() {
    QTest::addColumn<QString>("root");
    QTest::addColumn<QStringList>("volumes");
    QTest::addColumn<QStringList>("expected");

    const QString c = QStringLiteral("c: /home/anne/olmaro -> /home/anne/olmaro");
    const QString home = QStringLiteral("Dossier personnel : /home/anne -> /home/anne");
    const QString root = QStringLiteral("Racine du système : / -> /");

    QTest::newRow("library root first, then home, then the system")
        << "/home/anne/olmaro" << QStringList{"/;;ext4"} << QStringList{c, home, root};
    // None of these holds files a teacher would look for, so only the two fixed places remain.
    QTest::newRow("system's pseudo file systems left out")
        << "/home/anne/olmaro"
        << QStringList{"/proc;;proc",
                       "/sys;;sysfs",
                       "/dev;;devtmpfs",
                       "/dev/shm;;tmpfs",
                       "/tmp;;tmpfs",
                       "/run;;tmpfs",
                       "/sys/fs/cgroup;;cgroup2",
                       "/snap/core/17;;squashfs",
                       "/var/lib/docker/overlay2/ab/merged;;overlay"}
        << QStringList{c, home};
    // The overlay type is left out in the row above, but "/" is kept whatever its type, as a
    // system running in a container has its root on one.
    QTest::newRow("the root stays whatever holds it")
        << "/home/anne/olmaro" << QStringList{"/;;overlay"} << QStringList{c, home, root};
    // The mount point counts as well as the type: vfat is shown under /media but not at /boot/efi,
    // and ext4 under /run/media but not under /run/mount. A volume without a name is shown by its
    // path alone.
    QTest::newRow("removable media and data disks")
        << "/home/anne/olmaro"
        << QStringList{"/media/anne/CLE_USB;CLE_USB;vfat", "/run/media/anne/PHOTOS;PHOTOS;ext4",
                       "/mnt/data;;ext4", "/boot/efi;;vfat", "/run/mount/x;;ext4"}
        << QStringList{c, home, "CLE_USB : /media/anne/CLE_USB -> /media/anne/CLE_USB",
                       "PHOTOS : /run/media/anne/PHOTOS -> /run/media/anne/PHOTOS",
                       "/mnt/data -> /mnt/data"};
    QTest::newRow("volumes not ready or not valid left out")
        << "/home/anne/olmaro"
        << QStringList{"/media/cdrom;CD;iso9660;not ready", "/mnt/old;;ext4;invalid"}
        << QStringList{c, home};
    // Paths are compared once the trailing slash is gone, so /mnt/data/ repeats /mnt/data and the
    // first is kept. The library root and the home folder are not listed again as volumes, and the
    // rest keep the order in which they came.
    QTest::newRow("no folder twice")
        << "/srv/olmaro/"
        << QStringList{"/srv/olmaro;;ext4", "/mnt/data;;ext4", "/mnt/data/;;xfs", "/;;ext4",
                       "/home/anne;;ext4"}
        << QStringList{"c: /srv/olmaro -> /srv/olmaro", home, "/mnt/data -> /mnt/data", root};
    // The home folder would repeat the first place, so it is dropped and the "c:" entry stays.
    QTest::newRow("library root in the home folder itself")
        << "/home/anne" << QStringList{} << QStringList{"c: /home/anne -> /home/anne"};
}

void TestPlaces::places() {
    QFETCH(QString, root);
    QFETCH(QStringList, volumes);
    QFETCH(QStringList, expected);
    QCOMPARE(shown(placesFrom(root, QStringLiteral("/home/anne"), volumesFrom(volumes))), expected);
}

void TestPlaces::placesOfThisSystem() {
    QTemporaryDir root;
    Settings settings;
    settings.libraryRoot = root.path();
    const QList<Place> places = browsePlaces(settings);

    // The library root and the home folder are there on any system. The temporary root differs
    // from the home folder, so the two are not merged.
    QVERIFY(places.size() >= 2);
    QCOMPARE(places[0].path, root.path());
    QVERIFY(places[0].label.startsWith(QLatin1String("c: ")));
    QCOMPARE(places[1].path, QDir::cleanPath(QDir::homePath()));
    // Holds the paths already seen, to check on real volumes the rule that no folder comes twice.
    QSet<QString> paths;
    for (const Place& place : places) {
        QVERIFY2(!paths.contains(place.path), qPrintable(place.path));
        paths.insert(place.path);
        QVERIFY(QDir::isAbsolutePath(place.path));
        QVERIFY(!place.path.startsWith(QLatin1String("/proc")));
    }

    // The first place, chosen in Drive1, points both lists at the library root.
    Harness h;
    // The harness has settings of its own, apart from those used above, so the root is given again
    // before the handler runs.
    h.settings.libraryRoot = root.path();
    h.window.setDrive(places[0].path);
    // Called by hand, as the test does not wait for an event. The new drive must be set first,
    // since the handler is given only the context.
    Drive1_Change(h.context);
    QCOMPARE(h.window.dirFolder(), root.path());
    QCOMPARE(h.window.fileFolder(), root.path());
}

// The window is a fake one, so no display is needed.
QTEST_GUILESS_MAIN(TestPlaces)
#include "tst_places.moc"
