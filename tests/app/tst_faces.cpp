// The controls' faces on a PC that has only the package's fonts: the test runs with a fontconfig
// that knows the Liberation faces alone (fonts-liberation2, as on a bare Debian with the package),
// where the default sans-serif face is Liberation Mono.

#include <QApplication>
#include <QFontInfo>
#include <QtTest>

#include "app/faces.h"

using namespace olmaro;

class FacesTest : public QObject {
    Q_OBJECT

private slots:
    void bareFontconfigGivesAMonospacedDefault();
    void controlsAskForLiberationSans();
    void listsFallBackOnLiberationSans();
    void proportionalDefaultIsKept();
    void missingReadingFace_data();
    void missingReadingFace();
};

void FacesTest::bareFontconfigGivesAMonospacedDefault() {
    // What the program meets without asking: the fault this module mends.
    QCOMPARE(QFontInfo(QFont(QStringLiteral("Sans Serif"))).family(),
             QStringLiteral("Liberation Mono"));
}

void FacesTest::controlsAskForLiberationSans() {
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
    askForSansSerifControls();
    const QFontInfo info(QApplication::font());
    QCOMPARE(info.family(), QStringLiteral("Liberation Sans"));
    QVERIFY(!info.fixedPitch());
    QCOMPARE(info.pointSize(), 9);
}

void FacesTest::listsFallBackOnLiberationSans() {
    const QFont font = listFont();
    QCOMPARE(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));
    QCOMPARE(font.pointSizeF(), 7.8);
}

void FacesTest::proportionalDefaultIsKept() {
    // A desktop that set its own proportional face keeps it, at its size.
    QApplication::setFont(QFont(QStringLiteral("Liberation Serif"), 11));
    askForSansSerifControls();
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("Liberation Serif"));
    QCOMPARE(QApplication::font().pointSize(), 11);
}

void FacesTest::missingReadingFace_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("told");
    QTest::newRow("OpenDyslexic, recommended, absent")
        << "OpenDyslexic"
        << "readingFont=OpenDyslexic : cette police n'est pas installée (paquet "
           "fonts-opendyslexic) "
           "; le texte reste en Comic Sans MS.";
    QTest::newRow("Liberation Sans, there") << "Liberation Sans"
                                            << "";
    QTest::newRow("the default, always stood in for") << "Comic Sans MS"
                                                      << "";
}

void FacesTest::missingReadingFace() {
    QFETCH(QString, family);
    QFETCH(QString, told);
    QCOMPARE(olmaro::missingReadingFace(family, QStringLiteral("Comic Sans MS")), told);
}

QTEST_MAIN(FacesTest)
#include "tst_faces.moc"
