// The lists of the real window as they are drawn: names with capital accents show whole, and a
// place label too long for Drive1 keeps its beginning and its end, with the whole path at hand.

#include <typeinfo>

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QStylePainter>
#include <QTemporaryDir>
#include <QTest>

#include "app/form1.h"
#include "app/lists.h"
#include "report/printer.h"
#include "state/clock.h"
#include "state/settings.h"

using namespace olmaro;

namespace {

// The rows of an image that hold a pixel far from the background colour.
QList<int> inkRows(const QImage& image, const QRect& area, QRgb background) {
    QList<int> rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int distance = qAbs(qRed(p) - qRed(background)) +
                                 qAbs(qGreen(p) - qGreen(background)) +
                                 qAbs(qBlue(p) - qBlue(background));
            if (distance > 200) {
                rows.append(y);
                break;
            }
        }
    }
    return rows;
}

// How many pixel rows the text's ink takes when nothing clips it.
int freeInkHeight(const QString& text, const QFont& font) {
    QImage image(400, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(10, 60), text);
    }
    const QList<int> rows = inkRows(image, image.rect(), qRgb(255, 255, 255));
    return rows.isEmpty() ? 0 : rows.last() - rows.first() + 1;
}

}  // namespace

class ListsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void capitalAccentsShowWhole_data();
    void capitalAccentsShowWhole();
    void longPlaceLabelsKeepBothEnds();
    void pupilsListLeavesOutWhatIsNotReady();
    void sameFolderChosenAgainIsReadAgain();

private:
    QTemporaryDir dir_;
    Settings settings_;
    ManualClock clock_;
};

void ListsTest::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(dir_.isValid());
    settings_.libraryRoot = dir_.filePath(QStringLiteral("olmaro"));
    QVERIFY(QDir().mkpath(settings_.libraryRoot + QStringLiteral("/textes")));
}

void ListsTest::capitalAccentsShowWhole_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("É") << "Été.txt";
    QTest::newRow("À") << "À la plage.txt";
    QTest::newRow("Ç") << "Ça pousse.txt";
    QTest::newRow("Ê and a descender") << "Être gentil.qst";
}

// The name's ink in the list is as tall as the same name drawn freely in the list's font: no
// accent is cut at the top, no descender at the bottom.
void ListsTest::capitalAccentsShowWhole() {
    QFETCH(QString, name);
    const QString folder = settings_.libraryRoot + QStringLiteral("/textes");
    for (const QString& file : QDir(folder).entryList(QDir::Files))
        QFile::remove(folder + '/' + file);
    QFile file(folder + QLatin1Char('/') + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const StoredSettings source(settings_);
    Form1 form(source, clock_, makeSystemReportPrinter);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.setFileFolder(folder);
    auto* file1 = form.findChild<FileList*>(QStringLiteral("File1"));
    QVERIFY(file1);
    QCOMPARE(file1->count(), 1);
    QApplication::processEvents();

    const QImage image = file1->viewport()->grab().toImage();
    const QRect row = file1->visualItemRect(file1->item(0));
    const QRgb background = image.pixel(image.width() - 2, image.height() - 2);
    const QList<int> rows = inkRows(image, row.intersected(image.rect()), background);
    QVERIFY(!rows.isEmpty());
    const int shown = rows.last() - rows.first() + 1;
    QCOMPARE(shown, freeInkHeight(name, file1->font()));
    // The ink does not touch the row's edges, where it would be cut.
    QVERIFY2(rows.first() > row.top() && rows.last() < row.bottom(),
             qPrintable(QStringLiteral("ink from %1 to %2 in a row from %3 to %4")
                            .arg(rows.first())
                            .arg(rows.last())
                            .arg(row.top())
                            .arg(row.bottom())));
}

void ListsTest::longPlaceLabelsKeepBothEnds() {
    const QString deep = dir_.filePath(
        QStringLiteral("partages/ecole-des-tilleuls/classe-de-madame-durand/lectures/textes"));
    QVERIFY(QDir().mkpath(deep));
    const StoredSettings source(settings_);
    Form1 form(source, clock_, makeSystemReportPrinter);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.setDrive(deep);
    auto* drive1 = form.findChild<PlaceList*>(QStringLiteral("Drive1"));
    QVERIFY(drive1);
    QApplication::processEvents();

    const QString full = QDir::toNativeSeparators(deep);
    QCOMPARE(drive1->itemData(drive1->currentIndex(), Qt::ToolTipRole).toString(), full);
    QCOMPARE(drive1->toolTip(), full);
    const QString shown = drive1->shownText();
    QVERIFY2(shown.size() < full.size(), qPrintable(shown));
    QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
    // Both ends: where the path starts and the folder it names.
    QVERIFY2(shown.startsWith(full.left(3)), qPrintable(shown));
    QVERIFY2(shown.endsWith(QStringLiteral("textes")), qPrintable(shown));
    const QFontMetrics metrics(drive1->font());
    QVERIFY(metrics.horizontalAdvance(shown) < drive1->width());

    // The open list's rows are as tall as the other lists', for accented capitals.
    drive1->showPopup();
    auto* files = form.findChild<FileList*>(QStringLiteral("File1"));
    QVERIFY(files);
    QVERIFY(typeid(*drive1->view()->itemDelegate()) == typeid(*files->itemDelegate()));
    drive1->hidePopup();
}

// A text whose question file holds no question yet, or whose side file says it is a draft, is not
// offered to pupils; the teacher's list shows it, to write its questions, and says which are
// drafts.
void ListsTest::pupilsListLeavesOutWhatIsNotReady() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("textes"));
    const QList<std::pair<QString, QByteArray>> files = {
        {"conte.txt", "Il était une fois.\r\n"},
        {"qcm/conte.qst", "1\r\nQui ?\r\n1\r\nLe loup\r\n1\r\n"},
        {"neuf.txt", "Un exercice pas encore écrit.\r\n"},
        {"qcm/neuf.qst", "0\r\n"},
        {"vide.txt", "Un autre.\r\n"},
        {"QCM/VIDE.QST", "  \r\n"},
        {"seul.txt", "Sans fichier de questions.\r\n"},
        {"faux.txt", "Des questions fausses.\r\n"},
        {"qcm/faux.qst", "1\r\nQui ?\r\n"},
        {"brouillon.txt", "Pas encore publié.\r\n"},
        {"qcm/brouillon.qst", "1\r\nQui ?\r\n1\r\nLe loup\r\n1\r\n"},
        {"qcm/brouillon.exercice.json", R"({"format": "olmaro-exercice", "version": 1,
                                            "brouillon": true})"},
        {"publie.txt", "Publié.\r\n"},
        {"QCM/PUBLIE.QST", "1\r\nQui ?\r\n1\r\nLe loup\r\n1\r\n"},
        {"QCM/PUBLIE.exercice.json", R"({"format": "olmaro-exercice", "version": 1})"},
    };
    for (const auto& [name, bytes] : files) {
        QVERIFY(QDir().mkpath(QFileInfo(folder + '/' + name).path()));
        QFile file(folder + '/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    const StoredSettings source(settings_);
    Form1 form(source, clock_, makeSystemReportPrinter);
    auto* file1 = form.findChild<FileList*>(QStringLiteral("File1"));
    QVERIFY(file1);
    auto names = [file1] {
        QStringList shown;
        for (int i = 0; i < file1->count(); ++i) shown.append(file1->item(i)->text());
        return shown;
    };
    form.setFileFolder(folder, FileListing::ReadyExercises);
    QCOMPARE(names(), (QStringList{"conte.txt", "faux.txt", "publie.txt", "seul.txt"}));
    form.setFileFolder(folder);
    QCOMPARE(names(), (QStringList{"brouillon.txt (brouillon)", "conte.txt", "faux.txt", "neuf.txt",
                                   "publie.txt", "seul.txt", "vide.txt"}));
    // A draft chosen in the list is known by its file's name.
    file1->setCurrentRow(0);
    QCOMPARE(form.selectedFileName(), QStringLiteral("brouillon.txt"));
}

// The teacher adds a file to the folder shown, then chooses that folder again in Dir1: the file
// list shows the new file.
void ListsTest::sameFolderChosenAgainIsReadAgain() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("textes"));
    QVERIFY(QDir().mkpath(folder));
    auto touch = [&](const QString& name) {
        QFile file(folder + '/' + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
    };
    touch(QStringLiteral("conte.txt"));
    const StoredSettings source(settings_);
    Form1 form(source, clock_, makeSystemReportPrinter);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.state().teacherSignedIn = true;
    form.state().editMode = 1;
    form.setDrive(dir.path());
    form.setDirFolder(folder);
    form.setFileFolder(folder);
    auto* file1 = form.findChild<FileList*>(QStringLiteral("File1"));
    auto* dir1 = form.findChild<DirList*>(QStringLiteral("Dir1"));
    QCOMPARE(file1->count(), 1);

    touch(QStringLiteral("fable.txt"));
    QListWidgetItem* same = nullptr;
    for (int i = 0; i < dir1->count(); ++i)
        if (QDir::cleanPath(DirList::entryPath(dir1->item(i))) == QDir::cleanPath(folder))
            same = dir1->item(i);
    QVERIFY(same);
    dir1->setFocus();
    dir1->setCurrentItem(same);
    QTest::keyClick(dir1, Qt::Key_Return);
    QCOMPARE(file1->count(), 2);
    QCOMPARE(file1->item(1)->text(), QStringLiteral("fable.txt"));
}

QTEST_MAIN(ListsTest)
#include "tst_lists.moc"
