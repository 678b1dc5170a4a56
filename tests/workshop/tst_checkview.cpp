// The library check in a window, offscreen: the problems listed with their file and line, a
// double click or Enter asking to open the file there, a second check after a fix.
#include <QtTest>
#include <QtWidgets>

#include "workshop/ui/checkview.h"

using namespace olmaro;

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

}  // namespace

class TestCheckView : public QObject {
    Q_OBJECT

private slots:
    void listsAndOpens();
};

void TestCheckView::listsAndOpens() {
    QTemporaryDir dir;
    const QString t = dir.path() + QStringLiteral("/textes");
    write(t + "/bon.txt", "Texte.\r\n");
    write(t + "/qcm/bon.qst", "1\r\nQ ?\r\n2\r\na\r\nb\r\n3\r\n");
    write(t + "/seul.txt", "Texte.\r\n");

    LibraryCheckView view(dir.path());
    view.show();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QSignalSpy opened(&view, &LibraryCheckView::openRequested);
    QListWidget* list = view.problems();
    QCOMPARE(list->count(), 2);
    // Each file named from the library's folder; the whole path in the tip.
    QCOMPARE(list->item(0)->text(),
             "textes/qcm/bon.qst:6: Le fichier de questions bon.qst est incomplet ou incorrect : "
             "à la ligne 6, on attendait le numéro de la bonne réponse à la question 1 (un "
             "nombre entier de 1 à 2, le nombre de ses choix), mais on y trouve « 3 ».");
    QCOMPARE(list->item(1)->text(),
             "textes/seul.txt:1: le texte n'a pas de fichier de questions : on attendait " + t +
                 "/qcm/seul.qst.");
    QCOMPARE(list->item(1)->toolTip(),
             t + "/seul.txt:1: le texte n'a pas de fichier de questions : on attendait " + t +
                 "/qcm/seul.qst.");
    QCOMPARE(view.summary()->text(),
             QStringLiteral("2 problème(s) dans %1 (2 texte(s) et 1 fichier(s) de questions "
                            "vérifiés).")
                 .arg(dir.path()));

    QCoreApplication::processEvents();  // laid out
    const QRect first = list->visualItemRect(list->item(0));
    // A double click is two clicks in a row, the second one reported as double.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.at(0).at(0).toString(), t + "/qcm/bon.qst");
    QCOMPARE(opened.at(0).at(1).toInt(), 6);

    list->setFocus();
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.at(1).at(0).toString(), t + "/seul.txt");
    QCOMPARE(opened.at(1).at(1).toInt(), 1);

    // Mended, then checked again.
    write(t + "/qcm/bon.qst", "1\r\nQ ?\r\n2\r\na\r\nb\r\n2\r\n");
    write(t + "/qcm/seul.qst", "1\r\nQ ?\r\n1\r\na\r\n1\r\n");
    QTest::mouseClick(view.findChild<QPushButton*>(QStringLiteral("again")), Qt::LeftButton);
    QCOMPARE(list->count(), 0);
    QCOMPARE(view.summary()->text(),
             QStringLiteral("Tout va bien : 2 texte(s) et 2 fichier(s) de questions vérifiés "
                            "dans %1.")
                 .arg(dir.path()));
}

QTEST_MAIN(TestCheckView)
#include "tst_checkview.moc"
