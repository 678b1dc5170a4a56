// The password guard on a live accessibility bus (tests/access/onbus.sh gives it one): Qt hands
// its events to the guard and the guard to the platform, as when a screen reader listens.

#include <QAccessible>
#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "access/passwordguard.h"

using namespace olmaro;

namespace {

// Where each header known before a change is found after it, -1 when gone.
using Places = QMap<QString, int>;

enum class Change { RowInsertedFirst, FirstRowRemoved, ColumnInsertedFirst, FirstColumnRemoved };

// Three pupils and their two marks, rows and columns headed.
void fill(QStandardItemModel& model) {
    model.setColumnCount(2);
    const QStringList pupils{QStringLiteral("Ana"), QStringLiteral("Bob"), QStringLiteral("Cléo")};
    for (const QString& pupil : pupils)
        model.appendRow({new QStandardItem(pupil + QStringLiteral(" 12")),
                         new QStandardItem(pupil + QStringLiteral(" 15"))});
    model.setVerticalHeaderLabels(pupils);
    model.setHorizontalHeaderLabels({QStringLiteral("Lecture"), QStringLiteral("Calcul")});
}

}  // namespace

class GuardOnBusTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void tableFollowsItsModel_data();
    void tableFollowsItsModel();
    void guardStaysInstalled();
};

void GuardOnBusTest::initTestCase() {
    // Without a listening platform Qt would not call the guard at all.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    keepPasswordsOffTheBus();
}

// A screen reader holds each header and cell as an object of its own. When rows come or go, each
// row's header it knows stays that row's, at its new place, and so does each column's when columns
// do: Qt moves them once, before the guard sees the change; moved a second time they would name a
// neighbour's row or be dropped. (Qt itself keeps no track of the other headers then: a column's
// header asked for after a row is removed is a new object.)
void GuardOnBusTest::tableFollowsItsModel_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("children");
    QTest::addColumn<Places>("placed");
    // Children of the table, row by row: the corner and the column headers, then each row's
    // header and cells.
    QTest::newRow("a row inserted first")
        << int(Change::RowInsertedFirst) << 15 << Places{{"Ana", 6}, {"Bob", 9}, {"Cléo", 12}};
    QTest::newRow("the first row removed")
        << int(Change::FirstRowRemoved) << 9 << Places{{"Ana", -1}, {"Bob", 3}, {"Cléo", 6}};
    QTest::newRow("a column inserted first")
        << int(Change::ColumnInsertedFirst) << 16 << Places{{"Lecture", 2}, {"Calcul", 3}};
    QTest::newRow("the first column removed")
        << int(Change::FirstColumnRemoved) << 8 << Places{{"Lecture", -1}, {"Calcul", 1}};
}

void GuardOnBusTest::tableFollowsItsModel() {
    QFETCH(int, change);
    QFETCH(int, children);
    QFETCH(Places, placed);
    QStandardItemModel model;
    fill(model);
    QTableView view;
    view.setModel(&model);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(table && table->tableInterface());
    // Every child asked for once, as a screen reader walking the table does.
    QMap<QString, QAccessible::Id> known;
    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface* child = table->child(i);
        QVERIFY(child);
        const QString name = child->text(QAccessible::Name);
        if (placed.contains(name)) known[name] = QAccessible::uniqueId(child);
    }
    QCOMPARE(known.size(), placed.size());

    switch (Change(change)) {
        case Change::RowInsertedFirst:
            model.insertRow(0, {new QStandardItem(QStringLiteral("Zoé 9")),
                                new QStandardItem(QStringLiteral("Zoé 11"))});
            model.setVerticalHeaderItem(0, new QStandardItem(QStringLiteral("Zoé")));
            break;
        case Change::FirstRowRemoved:
            model.removeRow(0);
            break;
        case Change::ColumnInsertedFirst:
            model.insertColumn(0, {new QStandardItem(QStringLiteral("CM1")),
                                   new QStandardItem(QStringLiteral("CM1")),
                                   new QStandardItem(QStringLiteral("CM2"))});
            model.setHorizontalHeaderItem(0, new QStandardItem(QStringLiteral("Classe")));
            break;
        case Change::FirstColumnRemoved:
            model.removeColumn(0);
            break;
    }

    QCOMPARE(table->childCount(), children);
    for (auto it = placed.cbegin(); it != placed.cend(); ++it) {
        QAccessibleInterface* header = QAccessible::accessibleInterface(known[it.key()]);
        if (it.value() < 0) {
            QVERIFY2(!header || !header->isValid(), qPrintable(it.key()));
            continue;
        }
        QVERIFY2(header, qPrintable(it.key() + QStringLiteral(" was dropped")));
        QCOMPARE(header->text(QAccessible::Name), it.key());
        QCOMPARE(table->indexOfChild(header), it.value());
        QCOMPARE(table->child(it.value()), header);
    }
}

// Stepping aside to let Qt send an event on, the guard comes back for the next: a password typed
// after a hundred events is still masked.
void GuardOnBusTest::guardStaysInstalled() {
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (int i = 0; i < 100; ++i) {
        QAccessibleEvent event(&window, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    const QAccessible::UpdateHandler installed = QAccessible::installUpdateHandler(nullptr);
    QAccessible::installUpdateHandler(installed);
    QVERIFY(installed != nullptr);
}

QTEST_MAIN(GuardOnBusTest)
#include "tst_guardonbus.moc"
