// Editing through the real window, offscreen: a file opened into the real text box and saved
// unchanged is byte for byte what it was, and what the teacher types is what lands on disk.
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/form1.h"
#include "app/help.h"
#include "library/editing.h"
#include "library/exercise.h"
#include "state/clock.h"
#include "state/settings.h"
#include "tests/library/libraryfiles.h"
#include "tests/support/openbox.h"

using namespace olmaro;
using namespace olmaro::testing;

namespace {

// Types text as the keyboard does, accented letters and no-break spaces included.
void type(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

}  // namespace

class TestRealWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void unchangedSaveKeepsBytes_data();
    void unchangedSaveKeepsBytes();
    void typedTextLandsOnDisk();
    void manualIsNeverSaved();

private:
    // Opens name of the texts folder in edit mode, as the teacher's double click does.
    bool open(Form1& form, const QString& name);
    // Closes any message box at once, keeping its text, so a test never waits on one.
    void dismissDialogs();

    QTemporaryDir dir_;
    QString texts_;
    Settings settings_;
    ManualClock clock_;
    QStringList dismissed_;
    QTimer dismisser_;
};

void TestRealWindow::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY(dir_.isValid());
    texts_ = dir_.filePath(QStringLiteral("textes"));
    QVERIFY(QDir().mkpath(texts_));
    settings_.libraryRoot = dir_.path();
    dismissDialogs();
}

void TestRealWindow::dismissDialogs() {
    dismisser_.setInterval(20);
    connect(&dismisser_, &QTimer::timeout, this, [this] {
        if (QWidget* modal = testing::openBox()) {
            // A message box shows its text in its prompt; a question box has it as its text.
            const auto* prompt = modal->findChild<QLabel*>(QStringLiteral("prompt"));
            dismissed_.append(prompt ? prompt->text() : modal->property("text").toString());
            modal->close();
        }
    });
    dismisser_.start();
}

bool TestRealWindow::open(Form1& form, const QString& name) {
    form.state().userName = settings_.teacherName;
    form.state().teacherSignedIn = true;
    form.state().editMode = 1;
    form.setFileFolder(texts_);
    auto* file1 = form.findChild<QListWidget*>(QStringLiteral("File1"));
    const QList<QListWidgetItem*> items = file1->findItems(name, Qt::MatchExactly);
    if (items.size() != 1) return false;
    file1->setCurrentItem(items.first());
    File1_Click(form.context());
    File1_DblClick(form.context());
    return form.state().textPath == texts_ + QLatin1Char('/') + name;
}

void TestRealWindow::unchangedSaveKeepsBytes_data() {
    QTest::addColumn<QByteArray>("bytes");

    // No-break spaces (0xA0) stand before French punctuation and inside quotation marks.
    QTest::newRow("windows-1252, no-break spaces") << QByteArray(
        "\xAB\xA0"
        "Bonjour\xA0!\xA0\xBB dit L\xE9"
        "a\xA0: \x9C"
        "uf \x80\r\n"
        "\r\nFin.\r\n");
    QTest::newRow("utf-8, no-break spaces") << QByteArray(
        "\xC2\xAB\xC2\xA0"
        "Bient\xC3\xB4t\xC2\xA0?\xC2\xA0\xC2\xBB\r\n");
    QTest::newRow("tabs and trailing blanks") << QByteArray("\tun  \r\n  deux\t\r\n");
    // The text box takes U+2029 for a line end, and U+FDD0 and U+FDD1 for marks of its own.
    QTest::newRow("utf-8, paragraph separator") << QByteArray(
        "un\xE2\x80\xA9"
        "deux\r\n");
    QTest::newRow("utf-8, U+FDD0 and U+FDD1") << QByteArray(
        "a\xEF\xB7\x90"
        "b\xEF\xB7\x91"
        "c\r\n\xC3\xA9t\xC3\xA9\r\n");
    QTest::newRow("utf-16, little end first")
        << QByteArray("\xFF\xFE\xC9\x00t\x00\xE9\x00\r\x00\n\x00", 12);
    QTest::newRow("utf-16, big end first")
        << QByteArray("\xFE\xFF\x00\xC9\x00t\x00\xE9\x00\r\x00\n\x00\xE9\x00\r\x00\n", 18);
}

void TestRealWindow::unchangedSaveKeepsBytes() {
    QFETCH(QByteArray, bytes);

    const QString name = QStringLiteral("texte.txt");
    QVERIFY(writeBytes(texts_ + QLatin1Char('/') + name, bytes));
    const StoredSettings source(settings_);
    Form1 form(source, clock_, makeSystemReportPrinter);
    dismissed_.clear();
    QVERIFY(open(form, name));

    save_Click(form.context());

    QCOMPARE(dismissed_, QStringList());
    QCOMPARE(readBytes(texts_ + QLatin1Char('/') + name), bytes);
}

void TestRealWindow::typedTextLandsOnDisk() {
    const QString name = QStringLiteral("dictee.txt");
    QVERIFY(writeBytes(texts_ + QLatin1Char('/') + name, QByteArray("Dict\xE9"
                                                                    "e\r\n")));
    const StoredSettings source(settings_);
    Form1 form(source, clock_, makeSystemReportPrinter);
    form.show();
    dismissed_.clear();
    QVERIFY(open(form, name));
    auto* text1 = form.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
    QVERIFY(text1);

    text1->setFocus();
    text1->moveCursor(QTextCursor::End);
    type(text1, QStringLiteral("Le ch\u00E2teau\u00A0: "));
    QTest::keyClick(text1, Qt::Key_Return);
    type(text1, QStringLiteral("fin"));
    save_Click(form.context());

    QCOMPARE(dismissed_, QStringList());
    QCOMPARE(readBytes(texts_ + QLatin1Char('/') + name),
             QByteArray("Dict\xE9"
                        "e\r\nLe ch\xE2teau\xA0: \r\nfin\r\n"));
}

// The teacher opens a text, reads the manual, then chooses Sauver: the text stays as it was.
void TestRealWindow::manualIsNeverSaved() {
    const QString name = QStringLiteral("cabane.txt");
    const QByteArray cabane("La cabane\r\n");
    QVERIFY(writeBytes(texts_ + QLatin1Char('/') + name, cabane));
    QVERIFY(writeBytes(dir_.filePath(QStringLiteral("manuel.txt")), "Le manuel.\r\n"));
    const StoredSettings source(settings_);
    Form1 form(source, clock_, makeSystemReportPrinter);
    dismissed_.clear();
    QVERIFY(open(form, name));

    Manuel_Click(form.context());
    QCOMPARE(form.text(), QStringLiteral("Le manuel.\n"));
    save_Click(form.context());

    QCOMPARE(dismissed_.size(), 1);
    QVERIFY(dismissed_.first().startsWith(
        QStringLiteral("Le texte affiché n'est pas celui d'un fichier ouvert")));
    QCOMPARE(readBytes(texts_ + QLatin1Char('/') + name), cabane);
}

QTEST_MAIN(TestRealWindow)
#include "tst_realwindow.moc"
