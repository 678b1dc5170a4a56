// Boxes and lists made anew for every pupil use the same icons each time. A fresh copy of an
// icon leaves its pictures in the pixmap cache once drawn, so that the program grew by tens of
// kilobytes at each pupil's run on a desktop whose buttons carry icons.

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QListWidget>
#include <QProxyStyle>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/form1.h"
#include "app/lists.h"
#include "canvas/ui/icons.h"
#include "report/printer.h"
#include "state/clock.h"
#include "state/quizstate.h"
#include "state/settings.h"
#include "tests/support/nextdialog.h"

using namespace olmaro;
using olmaro::testing::onNextDialog;

namespace {

// A desktop that puts icons on the buttons of boxes, as the X11 desktops do.
class IconsOnButtons : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// A style whose folder icon is a square of one colour.
class PlainFolders : public IconsOnButtons {
public:
    explicit PlainFolders(QColor colour)
        : IconsOnButtons(QStringLiteral("Fusion")), colour_(colour) {}
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which != SP_DirClosedIcon) return IconsOnButtons::standardIcon(which, option, widget);
        QPixmap square(16, 16);
        square.fill(colour_);
        return QIcon(square);
    }

private:
    QColor colour_;
};

QRgb middleOf(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().pixel(8, 8);
}

// The icons of a box's buttons, drawn first as the pupil sees them; then the box is closed.
void iconsOfNextBox(QList<qint64>* keys) {
    onNextDialog([keys](QWidget* box) {
        box->grab();
        auto* buttons = box->findChild<QDialogButtonBox*>();
        for (QAbstractButton* button : buttons->buttons()) {
            QVERIFY(!button->icon().isNull());
            keys->append(button->icon().cacheKey());
        }
        buttons->button(QDialogButtonBox::Ok)->click();
    });
}

}  // namespace

class IconsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QApplication::setQuitOnLastWindowClosed(false);
        QApplication::setStyle(new IconsOnButtons(QStringLiteral("Fusion")));
        QVERIFY(dir_.isValid());
        settings_.libraryRoot = dir_.filePath(QStringLiteral("olmaro"));
        QVERIFY(QDir().mkpath(settings_.libraryRoot + QStringLiteral("/textes/qcm")));
    }

    void boxesShareTheirButtonIcons() {
        const StoredSettings source(settings_);
        Form1 form(source, clock_, makeSystemReportPrinter);
        form.show();
        QList<qint64> first, second, message1, message2;
        iconsOfNextBox(&first);
        QuestionEntry entry;
        entry.questionText = QStringLiteral("Question 1");
        entry.choiceCount = 1;
        entry.choiceText[1] = QStringLiteral("oui");
        form.askAnswer(entry, QStringLiteral("Q"), "0");
        iconsOfNextBox(&second);
        entry.questionText = QStringLiteral("Question 2");
        entry.choiceText[1] = QStringLiteral("non");
        form.askAnswer(entry, QStringLiteral("Q"), "0");
        QCOMPARE(first.size(), 2);  // OK and Annuler
        QCOMPARE(second, first);
        iconsOfNextBox(&message1);
        form.messageBox(QStringLiteral("Travail terminé."), QStringLiteral("Fin"));
        iconsOfNextBox(&message2);
        form.messageBox(QStringLiteral("Travail terminé."), QStringLiteral("Fin"));
        QCOMPARE(message1.size(), 1);
        QCOMPARE(message2, message1);
    }

    void folderListSharesItsIcons() {
        const StoredSettings source(settings_);
        Form1 form(source, clock_, makeSystemReportPrinter);
        auto* dir1 = form.findChild<DirList*>(QStringLiteral("Dir1"));
        QVERIFY(dir1);
        form.setDrive(settings_.libraryRoot);
        form.setDirFolder(settings_.libraryRoot + QStringLiteral("/textes"));
        QCOMPARE(dir1->count(), 3);  // olmaro, textes, qcm
        const qint64 open = dir1->item(1)->icon().cacheKey();
        const qint64 closed = dir1->item(2)->icon().cacheKey();
        form.setDirFolder(settings_.libraryRoot);
        form.setDirFolder(settings_.libraryRoot + QStringLiteral("/textes"));
        QCOMPARE(dir1->item(1)->icon().cacheKey(), open);
        QCOMPARE(dir1->item(2)->icon().cacheKey(), closed);
    }

    // The icons go with their style: a style made later, even where the old one was, has its own.
    void aNewStyleHasItsOwnIcons() {
        QWidget widget;
        QApplication::setStyle(new PlainFolders(Qt::red));
        QCOMPARE(middleOf(sharedStandardIcon(QStyle::SP_DirClosedIcon, &widget)), qRgb(255, 0, 0));
        QApplication::setStyle(new PlainFolders(Qt::blue));
        QCOMPARE(middleOf(sharedStandardIcon(QStyle::SP_DirClosedIcon, &widget)), qRgb(0, 0, 255));
        QApplication::setStyle(new IconsOnButtons(QStringLiteral("Fusion")));
    }

private:
    QTemporaryDir dir_;
    Settings settings_;
    ManualClock clock_;
};

QTEST_MAIN(IconsTest)
#include "tst_icons.moc"
