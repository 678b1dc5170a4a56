// Text1 with texts of every shape: ordinary lines, a line of megabytes, hundreds of thousands of
// empty lines. Each is shown in blocks small enough to lay out at once, and given back exactly.

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include "app/textbox.h"

using namespace olmaro;

namespace {

QString repeated(const QString& piece, int times) {
    QString text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// The longest block of the box's document.
int longestBlock(const QTextDocument* document) {
    int longest = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        longest = qMax(longest, block.length() - 1);
    return longest;
}

}  // namespace

class TextBoxTest : public QObject {
    Q_OBJECT

private slots:
    void everyShapeComesBackAsItWent_data();
    void everyShapeComesBackAsItWent();
    void aTextGivenBeforeTheBoxShowsIsCutWhenItShows();
    void editingACutLine_data();
    void editingACutLine();
    void editingPackedLines();
    void holdsTheTextItWasGiven();
};

void TextBoxTest::everyShapeComesBackAsItWent_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("back");
    QTest::addColumn<int>("blocks");

    const QString words = repeated(QStringLiteral("mot "), 2500);  // 10,000 characters
    QTest::newRow("ordinary lines: one block each") << "un\r\ndeux\r\n\r\ntrois"
                                                    << "un\ndeux\n\ntrois" << 4;
    QTest::newRow("a line of words, cut after blanks") << words << words << 3;
    QTest::newRow("a line without blanks, cut at the limit")
        << QString(10000, QLatin1Char('a')) << QString(10000, QLatin1Char('a')) << 3;
    // A cut at the limit would split the smiley's surrogate pair.
    const QString smiley = QString(4095, QLatin1Char('a')) + QStringLiteral("\U0001F600") +
                           QString(10, QLatin1Char('b'));
    QTest::newRow("a surrogate pair at the limit stays whole") << smiley << smiley << 2;
    QTest::newRow("a cut line between ordinary ones") << "avant\r\n" + words + "\r\naprès\r\n"
                                                      << "avant\n" + words + "\naprès\n"
                                                      << 6;
    // 60,001 lines: 65 of them (64 soft line breaks) in each block.
    QTest::newRow("many empty lines share blocks")
        << QString(60000, QLatin1Char('\n')) << QString(60000, QLatin1Char('\n')) << 924;
    QTest::newRow("many empty lines with CR LF")
        << repeated(QStringLiteral("\r\n"), 60000) << QString(60000, QLatin1Char('\n')) << 924;
    QTest::newRow("a soft line break of the text's own: nothing is packed")
        << QString(60000, QLatin1Char('\n')) + QStringLiteral("a\u2028b")
        << QString(60000, QLatin1Char('\n')) + QStringLiteral("a\u2028b") << 60001;
    // Lines of 80 characters are long enough to stand alone however many there are.
    const QString line80 = QString(80, QLatin1Char('x')) + QLatin1Char('\n');
    QTest::newRow("many ordinary lines: one block each")
        << repeated(line80, 60000) << repeated(line80, 60000) << 60001;
}

void TextBoxTest::everyShapeComesBackAsItWent() {
    QFETCH(QString, given);
    QFETCH(QString, back);
    QFETCH(int, blocks);
    TextBox box;
    box.show();  // as Text1 is once a pupil signed in
    box.setText(given);
    QCOMPARE(box.document()->blockCount(), blocks);
    QVERIFY(longestBlock(box.document()) <= DisplayShape::kPieceChars);
    QCOMPARE(box.rawText(), back);
}

// Before the box first shows, a text is only kept; it is cut into blocks when the box shows, and
// the box holds it all along.
void TextBoxTest::aTextGivenBeforeTheBoxShowsIsCutWhenItShows() {
    TextBox box;
    const QString line(10000, QLatin1Char('x'));
    box.setText(line);
    QVERIFY(box.holds(line));
    QVERIFY(!box.holds(QStringLiteral("x")));
    QCOMPARE(box.document()->blockCount(), 1);
    QCOMPARE(box.document()->characterCount(), 1);  // nothing laid out yet
    box.show();
    QCOMPARE(box.document()->blockCount(), 3);  // 4096, 4096 and 1808 characters
    QVERIFY(box.holds(line));
    QCOMPARE(box.rawText(), line);
}

void TextBoxTest::editingACutLine_data() {
    QTest::addColumn<int>("position");  // in the box, where each cut counts one character
    QTest::addColumn<int>("index");     // the same place in the text
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("erased");  // characters erased backwards before typing
    QTest::addColumn<int>("lineEndAt");

    // The line of 10,000 "mot " is shown as blocks of 4096, 4096 and 1808 characters.
    QTest::newRow("Enter inside the second piece") << 5001 << 5000 << "\n" << 0 << 5000;
    QTest::newRow("Enter where the second piece starts") << 4097 << 4096 << "\n" << 0 << 4096;
    QTest::newRow("Enter at the end of the first piece, after a letter") << 4096 << 4096 << "X\n"
                                                                         << 0 << 4097;
    QTest::newRow("Backspace where a piece starts erases the blank before it")
        << 4097 << 4096 << "" << 1 << -1;
}

void TextBoxTest::editingACutLine() {
    QFETCH(int, position);
    QFETCH(int, index);
    QFETCH(QString, typed);
    QFETCH(int, erased);
    QFETCH(int, lineEndAt);
    QString words = repeated(QStringLiteral("mot "), 2500);
    TextBox box;
    box.show();  // as Text1 is once a pupil signed in
    box.setText(words);
    QTextCursor cursor(box.document());
    cursor.setPosition(position);
    box.setTextCursor(cursor);
    box.setFocus();
    for (int i = 0; i < erased; ++i) QTest::keyClick(&box, Qt::Key_Backspace);
    for (const QChar c : typed) {
        if (c == QLatin1Char('\n'))
            QTest::keyClick(&box, Qt::Key_Return);
        else
            QTest::keyClicks(&box, QString(c));
    }
    QString expected = words;
    expected.remove(index - erased, erased);
    expected.insert(index - erased, typed);
    const QString back = box.rawText();
    QCOMPARE(back.size(), 10000 + typed.size() - erased);
    QCOMPARE(back.indexOf(QLatin1Char('\n')), lineEndAt);
    QCOMPARE(back, expected);
}

void TextBoxTest::editingPackedLines() {
    TextBox box;
    box.show();  // as Text1 is once a pupil signed in
    box.setText(QString(60000, QLatin1Char('\n')));
    QTextCursor cursor(box.document());
    cursor.setPosition(10);  // on line 11, inside the first block
    box.setTextCursor(cursor);
    box.setFocus();
    QTest::keyClicks(&box, QStringLiteral("ici"));
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClicks(&box, QStringLiteral("la"));
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.rawText(),
             QString(10, QLatin1Char('\n')) + QStringLiteral("ici\nl") + QString(59990, '\n'));
}

void TextBoxTest::holdsTheTextItWasGiven() {
    const QString text = QStringLiteral("Le castor\r\nconstruit un barrage.\r\n");
    TextBox box;
    box.show();  // as Text1 is once a pupil signed in
    QVERIFY(!box.holds(text));
    box.setText(text);
    QVERIFY(box.holds(text));
    QVERIFY(!box.holds(QStringLiteral("Le castor\nconstruit un barrage.\n")));
    box.setFocus();
    QTest::keyClicks(&box, QStringLiteral("x"));
    QVERIFY(!box.holds(text));
    box.undo();  // back to the text as given
    QVERIFY(box.holds(text));
}

QTEST_MAIN(TextBoxTest)
#include "tst_textbox.moc"
