// Texts renamed in the workshop: the log's lines, and the name a past run is shown under.
#include <QtTest>

#include "results/renames.h"

using namespace olmaro::results;

Q_DECLARE_METATYPE(QList<TextRename>)

namespace {

// The trailing Z in the texts passed here gives UTC times, so no comparison depends on the
// machine's time zone. A text that is not an ISO date would give an invalid QDateTime rather than
// an error.
QDateTime at(const char* iso) {
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate);
}

}  // namespace

class RenamesTest : public QObject {
    Q_OBJECT

private slots:
    void log();
    void currentName_data();
    void currentName();
};

void RenamesTest::log() {
    QByteArray bytes =
        withRename(QByteArray(), {at("2026-12-01T10:00:00Z"), QStringLiteral("castor.txt"),
                                  QStringLiteral("Le castor.txt")});
    // An empty log gets no header: just the time in UTC, the old name and the new one, parted by
    // tabs and closed by a line feed.
    QCOMPARE(bytes, QByteArray("2026-12-01T10:00:00Z\tcastor.txt\tLe castor.txt\n"));
    // A log ended without a line end by hand, a damaged line, a line of another program.
    bytes = "2026-11-02T08:00:00Z\tloup.txt\tLe loup.txt" + QByteArray("\r\n") + "pas une ligne\n" +
            "2026-11-03T08:00:00Z\t\tvide.txt\n" + "2026-11-04T08:00:00Z\tb\xe9.txt\tb.txt\n" +
            "demain\ta.txt\tb.txt";
    // The log's last line has no line end, so the new rename must start on a line of its own.
    // Glued to « b.txt », it would be lost and only one rename would be read back.
    bytes = withRename(bytes, {at("2026-12-01T10:00:00Z"), QStringLiteral("été.txt"),
                               QStringLiteral("L'été.txt")});
    const QList<TextRename> renames = parseRenames(bytes);
    // Kept: loup, without its carriage return, and été. Dropped: the line without tabs, the one
    // with an empty old name, the one whose byte E9 is not valid UTF-8, and the one whose time is
    // « demain ».
    QCOMPARE(renames.size(), 2);
    QCOMPARE(renames[0], (TextRename{at("2026-11-02T08:00:00Z"), QStringLiteral("loup.txt"),
                                     QStringLiteral("Le loup.txt")}));
    QCOMPARE(renames[1].from, QStringLiteral("été.txt"));
    QCOMPARE(renames[1].to, QStringLiteral("L'été.txt"));
    QCOMPARE(renamesPathFor(QStringLiteral("/srv/résultats")),
             QStringLiteral("/srv/résultats/renommages.txt"));
}

void RenamesTest::currentName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("runAt");
    QTest::addColumn<QString>("expected");
    // castor → Le castor on 1 December, then a new text takes « castor » and is renamed too.
    QTest::newRow("run before the renaming") << "castor.txt"
                                             << "2026-11-20T09:00:00Z"
                                             << "Le castor.txt";
    // The renaming of 1 December is older than this run and must not touch it; the one of the 10th
    // applies.
    QTest::newRow("run of the new text of that name") << "castor.txt"
                                                      << "2026-12-05T09:00:00Z"
                                                      << "Castor des montagnes.txt";
    QTest::newRow("renamed twice") << "loup.txt"
                                   << "2026-11-01T09:00:00Z"
                                   << "Le grand loup.txt";
    QTest::newRow("back and forth") << "ours.txt"
                                    << "2026-11-01T09:00:00Z"
                                    << "ours.txt";
    QTest::newRow("never renamed") << "pluie.txt"
                                   << "2026-11-01T09:00:00Z"
                                   << "pluie.txt";
}

void RenamesTest::currentName() {
    QFETCH(QString, name);
    QFETCH(QString, runAt);
    QFETCH(QString, expected);
    // Oldest first, as the names chain: loup.txt, run on 1 November, becomes Le loup.txt on the
    // 2nd, and that name becomes Le grand loup.txt on the 10th.
    const QList<TextRename> renames = {
        {at("2026-11-02T08:00:00Z"), "loup.txt", "Le loup.txt"},
        {at("2026-11-03T08:00:00Z"), "ours.txt", "Ours.txt"},
        {at("2026-11-04T08:00:00Z"), "Ours.txt", "ours.txt"},
        {at("2026-11-10T08:00:00Z"), "Le loup.txt", "Le grand loup.txt"},
        {at("2026-12-01T10:00:00Z"), "castor.txt", "Le castor.txt"},
        {at("2026-12-10T10:00:00Z"), "castor.txt", "Castor des montagnes.txt"},
    };
    QCOMPARE(currentTextName(name, at(qPrintable(runAt)), renames), expected);
}

QTEST_GUILESS_MAIN(RenamesTest)
#include "tst_renames.moc"
