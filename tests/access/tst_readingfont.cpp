// The reading faces: which face and line spacing a readingFont setting gives.

#include <QtTest>

#include "access/readingfont.h"

using namespace olmaro;

class TestReadingFont : public QObject {
    Q_OBJECT

private slots:
    // The line spacing belongs to the face: 100 percent for the default, 150 for the two others.
    // Matching ignores case and outer blanks, and the result has the offered spelling: "
    // liberation SANS " gives "Liberation Sans".
    void faceOfTheSetting_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("family");
        QTest::addColumn<int>("spacing");
        QTest::newRow("none: the default") << ""
                                           << "Comic Sans MS" << 100;
        QTest::newRow("the default by name") << "Comic Sans MS"
                                             << "Comic Sans MS" << 100;
        QTest::newRow("OpenDyslexic") << "OpenDyslexic"
                                      << "OpenDyslexic" << 150;
        QTest::newRow("case and blanks do not count") << "  liberation SANS "
                                                      << "Liberation Sans" << 150;
        QTest::newRow("an unknown face: the default") << "Arial"
                                                      << "Comic Sans MS" << 100;
    }
    // QFont::family() returns the family asked for, not the one found on the system, so the test
    // passes even where these faces are not installed. The size must come through unchanged.
    void faceOfTheSetting() {
        QFETCH(QString, setting);
        QFETCH(QString, family);
        QFETCH(int, spacing);
        const ReadingFont reading = readingFont(setting, 14);
        QCOMPARE(reading.font.family(), family);
        QCOMPARE(reading.font.pointSize(), 14);
        QCOMPARE(reading.lineSpacingPercent, spacing);
    }

    // The list is compared with its order, the default face first.
    void offeredInOrder() {
        QCOMPARE(offeredReadingFonts(),
                 (QStringList{"Comic Sans MS", "OpenDyslexic", "Liberation Sans"}));
    }
};

QTEST_MAIN(TestReadingFont)
#include "tst_readingfont.moc"
