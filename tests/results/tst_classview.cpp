// « Résultats de la classe », headless: the tables on the small fixture folder with known figures,
// sorting and the filter, the most missed question standing out, the skipped files, the export,
// deletion and the printed summary; and the menu item, present only with a results folder.
#include <QtTest>

#include <QAccessible>

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStackedBarSeries>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include "app/form1.h"
#include "results/printout.h"
#include "results/ui/classlistpage.h"
#include "results/ui/classview.h"
#include "state/clock.h"
#include "tests/results/resultsfiles.h"
#include "tests/support/openbox.h"

using namespace olmaro;
using namespace olmaro::results;
using namespace olmaro::testing;

namespace {

QStringList column(const QAbstractItemModel* model, int column) {
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

int rowOf(const QAbstractItemModel* model, const QString& text) {
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString() == text) return row;
    return -1;
}

}  // namespace

class ClassViewTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString folder_;
    ManualClock clock_{QDateTime(QDate(2026, 3, 9), QTime(16, 30, 0))};
    QList<ReportJob> printed_;
    QStringList asked_;     // questions and messages, in order
    QList<bool> confirms_;  // the answers to the next questions
    QString exportPath_;
    std::optional<QDate> day_;
    QList<QDate> suggested_;  // where each day box started
    QStringList names_;       // the next names typed
    QString picked_;          // the pupil picked from the list
    QString clipboard_;

    std::unique_ptr<ClassResultsDialog> dialog() {
        ClassResultsDialog::Asker asker;
        asker.exportPath = [this](QWidget*) { return exportPath_; };
        asker.confirm = [this](QWidget*, const QString& question) {
            asked_ << question;
            return !confirms_.isEmpty() && confirms_.takeFirst();
        };
        asker.day = [this](QWidget*, const QDate& suggested) {
            suggested_ << suggested;
            return day_;
        };
        asker.inform = [this](QWidget*, const QString& message) { asked_ << message; };
        asker.name = [this](QWidget*, const QString&, const QString&) -> std::optional<QString> {
            if (names_.isEmpty()) return std::nullopt;
            return names_.takeFirst();
        };
        asker.pick = [this](QWidget*, const QString& label,
                            const QStringList& names) -> std::optional<QString> {
            asked_ << label;
            if (!names.contains(picked_)) return std::nullopt;
            return picked_;
        };
        asker.clipboard = [this] { return clipboard_; };
        auto printers = [this]() -> std::unique_ptr<ReportPrinter> {
            class Keeping : public ReportPrinter {
            public:
                explicit Keeping(QList<ReportJob>& jobs) : jobs_(jobs) {}
                PrintOutcome print(const ReportJob& job) override {
                    jobs_.append(job);
                    return {
                        PrintOutcome::Status::SavedAsPdf, QStringLiteral("/docs/classe.pdf"), {}};
                }

            private:
                QList<ReportJob>& jobs_;
            };
            return std::make_unique<Keeping>(printed_);
        };
        return std::make_unique<ClassResultsDialog>(folder_, printers, clock_, nullptr, asker);
    }

private slots:
    void init() {
        QVERIFY(dir_.isValid());
        folder_ = dir_.filePath(QStringLiteral("resultats"));
        QDir(folder_).removeRecursively();
        QVERIFY(copyFiles(QStringLiteral(OLMARO_FIXTURES "/results/class"), folder_));
        printed_.clear();
        asked_.clear();
        confirms_.clear();
    }

    void tables();
    void pagesFilledWhenShown();
    void columnsAsWideAsEveryRun();
    void sortAndFilter();
    void mostMissedQuestion();
    void perChoice();
    void readingSpeed();
    void answerSheetOfARun();
    void classListMadeHere();
    void charts();
    void classListThatCannotBeUsed();
    void exportShownRuns();
    void deletion();
    void printedSummary();
    void summaryFitsAPage();
    void summaryPrintsNoControls();
    void menuItemOnlyWithAFolder();
    void theWindowKeepsRuns();
    void keyboardAndNames();
};

void ClassViewTest::tables() {
    const auto view = dialog();
    QCOMPARE(view->skippedText(),
             QStringLiteral("Fichiers ignorés dans le dossier : 5 (2 endommagé(s), 1 d'une "
                            "version plus récente d'Olmaro, gardé(s) : mettez Olmaro à jour pour "
                            "les lire, 2 sans rapport avec les résultats)."));
    QCOMPARE(view->runsView()->rowCount(), 6);
    QCOMPARE(column(view->runsView(), 0), (QStringList{"Léa", "Tom", "lea", "LÉA", "Tom", "Zoé"}));
    QCOMPARE(column(view->runsView(), 2),
             (QStringList{"02/03/2026 09:00", "02/03/2026 09:05", "03/03/2026 10:00",
                          "04/03/2026 14:00", "04/03/2026 14:10", "05/03/2026 08:30"}));
    // A run left after one right answer of two scores 50.
    QCOMPARE(column(view->runsView(), 3), (QStringList{"66", "33", "100", "50", "50", "33"}));
    QCOMPARE(column(view->runsView(), 4),
             (QStringList{"01:20", "01:30", "02:00", "00:45", "00:30", "01:00"}));
    QCOMPARE(column(view->runsView(), 5), (QStringList{"oui", "oui", "oui", "oui", "non", "oui"}));
    QCOMPARE(column(view->runsView(), 6),
             (QStringList{"3 / 3", "3 / 3", "3 / 3", "2 / 2", "1 / 2", "3 / 3"}));

    QCOMPARE(column(view->texts(), 0), (QStringList{"la-riviere.txt", "le-herisson.txt"}));
    QCOMPARE(column(view->texts(), 2), (QStringList{"2", "4"}));
    QCOMPARE(column(view->texts(), 5), (QStringList{"50,0", "58,0"}));

    QCOMPARE(column(view->pupils(), 0), (QStringList{"Léa", "Tom", "Zoé"}));
    QCOMPARE(column(view->pupils(), 1), (QStringList{"3", "2", "1"}));
    QCOMPARE(column(view->pupils(), 3),
             (QStringList{"le-herisson.txt, la-riviere.txt", "le-herisson.txt, la-riviere.txt",
                          "le-herisson.txt"}));
    QCOMPARE(column(view->pupils(), 4), (QStringList{"72,0", "41,5", "33,0"}));
    QCOMPARE(column(view->pupils(), 5), (QStringList{"04/03/2026", "04/03/2026", "05/03/2026"}));
}

// The pages besides « Séances » are filled when first shown, and again after each reading of the
// folder; a text chosen makes its table of questions and its chart once.
void ClassViewTest::pagesFilledWhenShown() {
    const auto view = dialog();
    auto* tabs = view->findChild<QTabWidget*>();
    const auto* texts = view->findChild<QTableView*>(QStringLiteral("texts"));
    const auto* pupils = view->findChild<QTableView*>(QStringLiteral("pupils"));
    QVERIFY(tabs && texts && pupils);
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(texts->model()->rowCount(), 0);
    QCOMPARE(pupils->model()->rowCount(), 0);
    tabs->setCurrentIndex(1);  // « Par texte »
    QCOMPARE(column(texts->model(), 0), (QStringList{"la-riviere.txt", "le-herisson.txt"}));
    QCOMPARE(column(texts->model(), 2), (QStringList{"2", "4"}));
    QCOMPARE(view->questions()->rowCount(), 2);  // the first text's, chosen
    QCOMPARE(pupils->model()->rowCount(), 0);

    // Read again while « Par texte » shows: the page shows the folder as it is now; « Par
    // élève » waits to be shown.
    QVERIFY(QFile::remove(folder_ + "/run-20260304-141000-pc-salle3-105-0000000e.json"));
    view->reload();
    QCOMPARE(column(texts->model(), 2), (QStringList{"1", "4"}));
    QCOMPARE(pupils->model()->rowCount(), 0);
    tabs->setCurrentIndex(2);  // « Par élève »
    QCOMPARE(column(pupils->model(), 1), (QStringList{"3", "1", "1"}));

    // Choosing the other text makes its questions once.
    QSignalSpy made(view->questions(), &QAbstractItemModel::modelReset);
    view->chooseText(rowOf(view->texts(), QStringLiteral("le-herisson.txt")));
    QCOMPARE(made.size(), 1);
    QCOMPARE(view->questions()->rowCount(), 3);
    QVERIFY(view->questionsChart());
    view->chooseText(rowOf(view->texts(), QStringLiteral("le-herisson.txt")));
    QCOMPARE(made.size(), 2);
}

// The runs' columns are as wide as the widest run's, however far down it lies.
void ClassViewTest::columnsAsWideAsEveryRun() {
    QDir(folder_).removeRecursively();
    QVERIFY(QDir().mkpath(folder_));
    QFile fixture(QStringLiteral(OLMARO_FIXTURES
                                 "/results/class/run-20260302-090000-pc-salle1-101-0000000a.json"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    const QByteArray bytes = fixture.readAll();
    const QString longName = QStringLiteral("Marie-Chantal de la Grande Forêt des Chênes");
    for (int i = 0; i < 1500; ++i) {
        QFile file(QStringLiteral("%1/run-20260302-090000-pc-%2.json")
                       .arg(folder_)
                       .arg(i, 4, 10, QChar(u'0')));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The last of them bears a long name, and took long.
        QByteArray record = bytes;
        if (i == 1499)
            record.replace("\"pupil\":\"L\xC3\xA9\x61\"", "\"pupil\":\"" + longName.toUtf8() + '"')
                .replace("\"workingSeconds\":80", "\"workingSeconds\":6000");
        QVERIFY(file.write(record) == record.size());
    }
    const auto view = dialog();
    QCOMPARE(view->runsView()->rowCount(), 1500);
    QCOMPARE(view->runsView()->index(1499, 0).data().toString(), longName);
    const auto* runs = view->findChild<QTableView*>(QStringLiteral("runs"));
    QVERIFY(runs->columnWidth(0) > runs->fontMetrics().horizontalAdvance(longName));
    QVERIFY(runs->columnWidth(4) > runs->fontMetrics().horizontalAdvance(QStringLiteral("100:00")));
}

void ClassViewTest::sortAndFilter() {
    const auto view = dialog();
    QSortFilterProxyModel* runs = view->runsView();
    // By percentage, as numbers: 100 comes after 66 going up.
    runs->sort(3, Qt::DescendingOrder);
    QCOMPARE(column(runs, 3), (QStringList{"100", "66", "50", "50", "33", "33"}));
    runs->sort(4, Qt::AscendingOrder);
    QCOMPARE(column(runs, 4).first(), QStringLiteral("00:30"));
    runs->sort(2, Qt::AscendingOrder);

    // Case and accents ignored, pupil or text.
    view->setFilter(QStringLiteral("LEA"));
    QCOMPARE(column(runs, 0), (QStringList{"Léa", "lea", "LÉA"}));
    view->setFilter(QStringLiteral("rivière"));
    QCOMPARE(column(runs, 0), (QStringList{"LÉA", "Tom"}));
    view->setFilter(QStringLiteral("personne"));
    QCOMPARE(runs->rowCount(), 0);
    view->setFilter(QString());
    QCOMPARE(runs->rowCount(), 6);
}

void ClassViewTest::mostMissedQuestion() {
    const auto view = dialog();
    view->chooseText(rowOf(view->texts(), QStringLiteral("le-herisson.txt")));
    QStandardItemModel* questions = view->questions();
    QCOMPARE(questions->rowCount(), 3);
    QCOMPARE(
        column(questions, 1),
        (QStringList{"Qui trouve la pomme sous le pommier ?", "Que fait le hérisson de la pomme ?",
                     "À quel moment de la journée se passe l'histoire ?"}));
    QCOMPARE(column(questions, 4), (QStringList{"75", "25", "75"}));
    // The second question stands out, and only it.
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 5; ++c) QCOMPARE(questions->item(row, c)->font().bold(), row == 1);
    QCOMPARE(questions->item(1, 1)->background().color(), QColor(255, 210, 200));

    // Tom left the river before its second question: it counts Léa's answer only.
    view->chooseText(rowOf(view->texts(), QStringLiteral("la-riviere.txt")));
    QCOMPARE(column(questions, 2), (QStringList{"2", "1"}));
    QCOMPARE(column(questions, 4), (QStringList{"100", "0"}));
    QVERIFY(questions->item(1, 0)->font().bold());
}

// Each choice with the runs that gave it: the right one marked, the wrong one given most in bold.
void ClassViewTest::perChoice() {
    const auto view = dialog();
    view->chooseText(rowOf(view->texts(), QStringLiteral("le-herisson.txt")));
    QStandardItemModel* questions = view->questions();
    QCOMPARE(questions->columnCount(), 8);
    QCOMPARE(questions->horizontalHeaderItem(5)->text(), QStringLiteral("Choix 1"));
    QCOMPARE(questions->horizontalHeaderItem(7)->text(), QStringLiteral("Choix 3"));
    QCOMPARE(column(questions, 5),
             (QStringList{"1 — Le renard", "3 — Il la mange", "✓ 3 — Le matin"}));
    QCOMPARE(column(questions, 6), (QStringList{"✓ 3 — Le hérisson", "0", "1 — Le soir"}));
    QCOMPARE(column(questions, 7), (QStringList{"", "✓ 1 — Il la roule jusqu'au terrier", ""}));
    QVERIFY(questions->item(0, 5)->font().bold());
    QVERIFY(!questions->item(0, 6)->font().bold());
    QVERIFY(questions->item(2, 6)->font().bold());
    QVERIFY(!questions->item(2, 5)->font().bold());
    QCOMPARE(questions->item(1, 5)->toolTip(), QStringLiteral("Le mauvais choix le plus donné"));
    QCOMPARE(questions->item(1, 7)->toolTip(), QStringLiteral("La bonne réponse"));
}

// Two later runs of Léa's that kept their reading time: the speed of each run, Léa's average and
// how it went.
void ClassViewTest::readingSpeed() {
    RunRecord later = readJournal(folder_).entries[0].record;
    later.date = QDate(2026, 3, 10);
    later.readingSeconds = 60;
    later.words = 100;
    QVERIFY(writeRecord(folder_, later, QDateTime(later.date, QTime(9, 0))).ok);
    later.date = QDate(2026, 3, 12);
    later.readingSeconds = 48;
    QVERIFY(writeRecord(folder_, later, QDateTime(later.date, QTime(9, 0))).ok);

    const auto view = dialog();
    QCOMPARE(view->runsView()->headerData(7, Qt::Horizontal).toString(),
             QStringLiteral("Mots/min"));
    QCOMPARE(column(view->runsView(), 7), (QStringList{"", "", "", "", "", "", "100", "125"}));
    QCOMPARE(view->pupils()->horizontalHeaderItem(7)->text(),
             QStringLiteral("Évolution (mots/min)"));
    QCOMPARE(column(view->pupils(), 6), (QStringList{"113", "", ""}));
    QCOMPARE(column(view->pupils(), 7), (QStringList{"+25", "", ""}));
}

// A double click on a run opens its sheet: each answer typed, with its verdict and time.
void ClassViewTest::answerSheetOfARun() {
    RunRecord r = readJournal(folder_).entries[4].record;  // Tom left the river after « ?V »
    QCOMPARE(r.followUp, QStringLiteral("?V"));
    r.date = QDate(2026, 3, 10);
    r.readingSeconds = 30;
    r.words = 60;
    r.answers = {{1, QStringLiteral("un"), u'?', 31}, {1, QStringLiteral("1"), u'V', 40}};
    QVERIFY(writeRecord(folder_, r, QDateTime(r.date, QTime(9, 0))).ok);

    const auto view = dialog();
    QCOMPARE(column(view->runsView(), 2).last(), QStringLiteral("10/03/2026 14:10"));
    const int last = view->runsView()->rowCount() - 1;
    QDialog* sheet = view->openAnswerSheet(last);
    QVERIFY(sheet);
    QCOMPARE(sheet->windowTitle(), QStringLiteral("Feuille de réponses : Tom"));
    const auto* lines = sheet->findChild<QStandardItemModel*>(QStringLiteral("sheetLines"));
    QVERIFY(lines);
    QCOMPARE(column(lines, 2), (QStringList{"«un»", "«1»", ""}));
    QCOMPARE(column(lines, 3), (QStringList{"pas valable", "juste", "sans réponse"}));
    QCOMPARE(column(lines, 6), (QStringList{"00:31", "00:40", ""}));
    const auto* heading = sheet->findChild<QLabel*>(QStringLiteral("sheetHeading"));
    QVERIFY(
        heading->text().contains(QStringLiteral("Lecture : 00:30 avant la première question, "
                                                "60 mots, 120 mots par minute")));

    // The record went away: the teacher is told, no sheet opens.
    const QStringList files = filesIn(folder_);
    for (const QString& name : files)
        if (name.startsWith(QStringLiteral("run-20260310"))) QFile::remove(folder_ + u'/' + name);
    QVERIFY(!view->openAnswerSheet(last));
    QVERIFY(asked_.last().endsWith(QStringLiteral("n'y est plus lisible : relisez le dossier.")));
}

// The charts are given the figures of the tables: each question's share of right answers, the
// most missed one apart; a pupil's scores and speeds over the dates. The printed summary draws
// them on pages of their own.
void ClassViewTest::charts() {
    RunRecord later = readJournal(folder_).entries[0].record;  // Léa, 66
    later.date = QDate(2026, 3, 10);
    later.readingSeconds = 60;
    later.words = 100;
    QVERIFY(writeRecord(folder_, later, QDateTime(later.date, QTime(9, 0))).ok);
    const auto view = dialog();

    view->chooseText(rowOf(view->texts(), QStringLiteral("le-herisson.txt")));
    QChart* bars = view->questionsChart();
    QVERIFY(bars);
    QCOMPARE(bars->series().size(), 1);
    auto* stacked = qobject_cast<QStackedBarSeries*>(bars->series()[0]);
    QVERIFY(stacked);
    QCOMPARE(stacked->count(), 2);
    auto values = [](const QBarSet* set) {
        QList<double> out;
        for (int i = 0; i < set->count(); ++i) out << set->at(i);
        return out;
    };
    QCOMPARE(values(stacked->barSets()[0]), (QList<double>{80, 0, 80}));  // 4 of 5
    QCOMPARE(values(stacked->barSets()[1]), (QList<double>{0, 20, 0}));
    QCOMPARE(stacked->barSets()[1]->label(), QStringLiteral("La question la plus manquée"));
    auto* questions = qobject_cast<QBarCategoryAxis*>(bars->axes(Qt::Horizontal).first());
    QCOMPARE(questions->categories(), (QStringList{"Q1", "Q2", "Q3"}));

    QVERIFY(!view->progressChart());  // no pupil chosen yet
    view->choosePupil(rowOf(view->pupils(), QStringLiteral("Léa")));
    QChart* progress = view->progressChart();
    QVERIFY(progress);
    QCOMPARE(progress->title(), QStringLiteral("Progrès de Léa"));
    const auto* score = qobject_cast<QLineSeries*>(progress->series()[0]);
    const auto* speed = qobject_cast<QLineSeries*>(progress->series()[1]);
    QCOMPARE(score->name(), QStringLiteral("Réussite (%)"));
    QList<QPointF> scores;
    for (const QPointF& p : score->points()) scores << p;
    QCOMPARE(scores,
             (QList<QPointF>{
                 {double(QDateTime(QDate(2026, 3, 2), QTime(9, 0)).toMSecsSinceEpoch()), 66},
                 {double(QDateTime(QDate(2026, 3, 3), QTime(10, 0)).toMSecsSinceEpoch()), 100},
                 {double(QDateTime(QDate(2026, 3, 4), QTime(14, 0)).toMSecsSinceEpoch()), 50},
                 {double(QDateTime(QDate(2026, 3, 10), QTime(9, 0)).toMSecsSinceEpoch()), 66}}));
    // Only the run that kept its reading time has a speed.
    QCOMPARE(speed->points(),
             (QList<QPointF>{
                 {double(QDateTime(QDate(2026, 3, 10), QTime(9, 0)).toMSecsSinceEpoch()), 100}}));

    view->printSummary();
    QCOMPARE(printed_.size(), 1);
    QCOMPARE(printed_[0].morePages.size(), 2);  // two texts' bars, three pupils' progress
    QImage page(600, 850, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        printed_[0].morePages[0](painter, QRectF(0, 0, 600, 850));
    }
    bool barDrawn = false;
    for (int y = 0; y < page.height() && !barDrawn; ++y)
        for (int x = 0; x < page.width() && !barDrawn; ++x)
            barDrawn = page.pixelColor(x, y) == QColor(215, 80, 60);
    QVERIFY(barDrawn);
}

// The list made in the view: added, pasted from a spreadsheet, renamed, removed, each change
// written at once; then Léa's runs under three spellings given to the listed pupil.
void ClassViewTest::classListMadeHere() {
    const auto view = dialog();
    ClassListPage* page = view->classList();
    QVERIFY(page->stateText().startsWith(QStringLiteral("Pas encore de liste de la classe")));
    QVERIFY(page->unlisted().isEmpty());

    names_ = QStringList{"  Léa   Martin "};
    page->addName();
    clipboard_ = QStringLiteral("Tom Petit\tCM1\r\nZoé Blanc\tCM1\r\nléa martin\tCM1\r\n");
    page->pasteNames();
    QCOMPARE(asked_.last(), QStringLiteral("2 élève(s) ajouté(s) à la liste, 1 déjà présent(s)."));
    names_ = QStringList{"Tom Petit-Jean"};
    page->renameName(1);
    names_ = QStringList{"Sam Roux"};
    page->addName();
    confirms_ = {true};
    page->removeName(3);
    QFile file(folder_ + QStringLiteral("/classe.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("Léa Martin\nTom Petit-Jean\nZoé Blanc\n"));
    QCOMPARE(page->stateText(),
             QStringLiteral("3 élève(s) dans « %1/classe.txt ». À la connexion, le nom tapé doit "
                            "être sur la liste (sans compter majuscules ni accents), ou un prénom "
                            "qu'un seul élève porte.")
                 .arg(folder_));

    // The runs were kept as « Léa », « lea », « LÉA », « Tom », « Zoé ».
    QCOMPARE(page->unlisted(), (QStringList{"Léa", "Tom", "Zoé"}));
    picked_ = QStringLiteral("Léa Martin");
    const qsizetype files = filesIn(folder_).size();
    page->giveRuns(0);
    QCOMPARE(filesIn(folder_).size(), files);  // each record replaced by one, none twice
    QCOMPARE(asked_.last(),
             QStringLiteral("3 séance(s) de « Léa » attribuée(s) à « Léa Martin »."));
    QCOMPARE(column(view->pupils(), 0), (QStringList{"Léa Martin", "Tom", "Zoé"}));
    QCOMPARE(page->unlisted(), (QStringList{"Tom", "Zoé"}));
    // Each record says so: the name typed at sign-in is kept beside the list's.
    QStringList typed;
    for (const JournalEntry& e : readJournal(folder_).entries)
        if (e.record.pupil == QStringLiteral("Léa Martin")) typed << e.record.signedInAs;
    QCOMPARE(typed, (QStringList{"Léa", "lea", "LÉA"}));
    // The list is no file the journal skips.
    QCOMPARE(view->skippedText(),
             QStringLiteral("Fichiers ignorés dans le dossier : 5 (2 endommagé(s), 1 d'une "
                            "version plus récente d'Olmaro, gardé(s) : mettez Olmaro à jour pour "
                            "les lire, 2 sans rapport avec les résultats)."));
}

void ClassViewTest::classListThatCannotBeUsed() {
    QFile file(folder_ + QStringLiteral("/classe.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Léa Martin\nTom\nLEA MARTIN\n");
    file.close();
    {
        const auto view = dialog();
        QVERIFY(view->classList()->stateText().endsWith(QStringLiteral(
            "Noms en double, que la connexion ne peut pas distinguer : LEA MARTIN.")));
    }
    QVERIFY(file.remove());
    QVERIFY(QDir().mkdir(folder_ + QStringLiteral("/classe.txt")));
    const auto view = dialog();
    QCOMPARE(view->classList()->stateText(),
             QStringLiteral("La liste de la classe « %1/classe.txt » n'est pas un fichier "
                            "ordinaire : elle n'est pas lue. Les élèves se connectent comme sans "
                            "liste.")
                 .arg(folder_));
    // Nothing is written over it.
    names_ = QStringList{"Sam"};
    view->classList()->addName();
    QVERIFY(QFileInfo(folder_ + QStringLiteral("/classe.txt")).isDir());
}

void ClassViewTest::exportShownRuns() {
    const auto view = dialog();
    exportPath_ = dir_.filePath(QStringLiteral("export.csv"));
    view->setFilter(QStringLiteral("riviere"));
    view->exportCsv();
    QCOMPARE(asked_,
             QStringList{QStringLiteral("2 séance(s) exportée(s) dans « %1 ».").arg(exportPath_)});
    QFile file(exportPath_);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(),
             QByteArray("\xEF\xBB\xBF"
                        "\xC3\x89l\xC3\xA8ve;Texte;Titre;Date;D\xC3\xA9"
                        "but;Fin;Temps de travail (min);Questions;Justes;Erreurs;"
                        "R\xC3\xA9ponses non valables;R\xC3\xA9ussite "
                        "(%);Termin\xC3\xA9;Suivi;R\xC3\xA9pondues;Lecture (s);Mots/min;Q1;Q2\r\n"
                        "L\xC3\x89"
                        "A;la-riviere.txt;La rivi\xC3\xA8re en crue;04/03/2026;14:00:00;14:00:45;"
                        "0,75;2;1;1;0;50;oui;VF;2;;;1;2\r\n"
                        "Tom;la-riviere.txt;La rivi\xC3\xA8re en crue;04/03/2026;14:10:00;"
                        "14:10:30;0,50;2;1;0;1;50;non;?V;1;;;1;\r\n"));

    // Cancelled: nothing written, nothing said.
    asked_.clear();
    exportPath_.clear();
    view->exportCsv();
    QVERIFY(asked_.isEmpty());
}

void ClassViewTest::deletion() {
    const auto view = dialog();
    const int before = filesIn(folder_).size();

    // Nothing chosen yet in « Par élève ».
    view->deleteRunsOfPupil();
    QCOMPARE(asked_.takeLast(), QStringLiteral("Choisissez d'abord un élève dans « Par élève »."));

    view->choosePupil(rowOf(view->pupils(), QStringLiteral("Léa")));
    confirms_ = {false};
    view->deleteRunsOfPupil();
    QCOMPARE(asked_.takeLast(), QStringLiteral("Supprimer 3 séance(s) de « Léa » ? Cette "
                                               "suppression est définitive."));
    QCOMPARE(filesIn(folder_).size(), before);

    confirms_ = {true};
    view->deleteRunsOfPupil();
    QCOMPARE(filesIn(folder_).size(), before - 3);
    QCOMPARE(column(view->runsView(), 0), (QStringList{"Tom", "Tom", "Zoé"}));
    QCOMPARE(column(view->pupils(), 0), (QStringList{"Tom", "Zoé"}));

    // One of the two runs before 05/03/2026 removed by hand since the folder was read: the
    // confirmation counts afresh.
    for (const QString& file : filesIn(folder_)) {
        const std::optional<RunRecord> record = readRecordFile(folder_, QFile::encodeName(file));
        if (record && record->date < QDate(2026, 3, 5)) {
            QVERIFY(QFile::remove(folder_ + u'/' + file));
            break;
        }
    }
    day_ = QDate(2026, 3, 5);
    confirms_ = {true};
    view->deleteRunsBefore();
    QCOMPARE(asked_.takeLast(), QStringLiteral("Supprimer 1 séance(s) d'avant le 05/03/2026 ? "
                                               "Cette suppression est définitive."));
    QCOMPARE(column(view->runsView(), 0), (QStringList{"Zoé"}));
    // The day box started at the school year's first day, not at today (which means all).
    QCOMPARE(suggested_, QList<QDate>{QDate(2025, 9, 1)});

    view->chooseText(rowOf(view->texts(), QStringLiteral("le-herisson.txt")));
    confirms_ = {true};
    view->deleteRunsOfText();
    QCOMPARE(asked_.takeLast(), QStringLiteral("Supprimer 1 séance(s) du texte « le-herisson.txt » "
                                               "? Cette suppression est définitive."));
    QCOMPARE(view->runsView()->rowCount(), 0);
    // Only records went: the other files of the folder are still there.
    QCOMPARE(filesIn(folder_).size(), before - 6);
    QCOMPARE(view->skippedText(),
             QStringLiteral("Fichiers ignorés dans le dossier : 5 (2 endommagé(s), 1 d'une "
                            "version plus récente d'Olmaro, gardé(s) : mettez Olmaro à jour pour "
                            "les lire, 2 sans rapport avec les résultats)."));
}

void ClassViewTest::printedSummary() {
    const auto view = dialog();
    view->printSummary();
    QCOMPARE(printed_.size(), 1);
    QStringList lines;
    for (const PrintLine& line : printed_[0].lines) {
        QString text;
        for (const PrintItem& item : line) text += item.text;
        lines << text;
    }
    QCOMPARE(lines.mid(1, 2), (QStringList{"Olmaro : résultats de la classe", "le 09/03/2026"}));
    QCOMPARE(lines.mid(6, 4),
             (QStringList{"la-riviere.txt : La rivière en crue",
                          "    2 séance(s), 1 non finie(s) ; moyenne 50,0 % ; Q2 : 0 % de justes",
                          "le-herisson.txt : Le hérisson et la pomme",
                          "    4 séance(s) ; moyenne 58,0 % ; Q2 : 25 % de justes"}));
    QCOMPARE(printed_[0].moment, QDateTime(QDate(2026, 3, 9), QTime(16, 30, 0)));
    QCOMPARE(asked_, QStringList{QStringLiteral("Aucune imprimante : le résumé est enregistré "
                                                "dans « /docs/classe.pdf ».")});
}

// A page holds twenty texts of two lines, none running off the page.
void ClassViewTest::summaryFitsAPage() {
    QList<TextSummary> texts;
    for (int i = 0; i < 23; ++i) {
        TextSummary t;
        t.textFile = QStringLiteral("texte-%1.txt").arg(i);
        t.textTitle = QString(90, u'x');
        t.runs = 1;
        texts.append(t);
    }
    const QList<PrintLine> lines = classSummaryLines(texts, QDateTime(QDate(2026, 3, 9), {}));
    QCOMPARE(lines.size(), 6 + 2 * 20 + 2);
    for (const PrintLine& line : lines) {
        QCOMPARE(line.size(), 1);
        QVERIFY2(line[0].text.size() <= 70, qPrintable(line[0].text));
    }
    QCOMPARE(lines[6][0].text, QStringLiteral("texte-0.txt : ") + QString(55, u'x') + u'…');
    QCOMPARE(lines[7][0].text, QStringLiteral("    1 séance(s), 1 non finie(s) ; moyenne 0,0 %"));
    QCOMPARE(lines[46][0].text,
             QStringLiteral("… et 3 autre(s) texte(s), à voir à l'écran ou dans l'export."));
}

// A name that holds control characters is printed without them: they would move the print
// position on the page.
void ClassViewTest::summaryPrintsNoControls() {
    TextSummary t;
    t.textFile = QStringLiteral("a%1b.txt").arg(QChar(0));
    t.textTitle = QStringLiteral("Le\rloup\u001b[2J");
    t.runs = 1;
    const QList<PrintLine> lines = classSummaryLines({t}, QDateTime(QDate(2026, 3, 9), {}));
    QCOMPARE(lines[6][0].text, QStringLiteral("ab.txt : Le loup[2J"));
}

void ClassViewTest::menuItemOnlyWithAFolder() {
    auto itemsOfFile = [](Form1& form) {
        QStringList names;
        for (QAction* menu : form.menuBar()->actions())
            if (menu->menu()->objectName() == QLatin1String("file"))
                for (QAction* item : menu->menu()->actions()) names << item->objectName();
        return names;
    };
    auto printers = []() -> std::unique_ptr<ReportPrinter> { return nullptr; };
    StoredSettings off;
    off.stored.libraryRoot = dir_.path();
    Form1 without(off, clock_, printers);
    const QStringList itemsWithout = itemsOfFile(without);
    QVERIFY2(!itemsWithout.contains(QStringLiteral("resultatsClasse")),
             qPrintable(itemsWithout.join(u',')));

    StoredSettings on = off;
    on.stored.resultsFolder = folder_;
    Form1 with(on, clock_, printers);
    // Right after « Sauver », and nothing else changes in the menu.
    const QStringList itemsWith = itemsOfFile(with);
    QCOMPARE(itemsWith.mid(0, 4), (QStringList{"open", "edite", "save", "resultatsClasse"}));
    QCOMPARE(itemsWith.mid(4), itemsWithout.mid(3));
    // Nobody has signed in: the teacher's item stays closed. A screen reader tells what it is for.
    QAction* item = with.findChild<QAction*>(QStringLiteral("resultatsClasse"));
    QVERIFY(!item->isEnabled());
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(item);
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Résultats de la classe"));
    QCOMPARE(face->text(QAccessible::Description),
             QStringLiteral("Les séances des élèves gardées dans le dossier des résultats : "
                            "tableaux, export, suppression (pour l'enseignant)."));
}

// The real window calls the journal: fin keeps a finished run, closing the window (F12, the
// title-bar button) keeps a run left with an answer; with no folder set, nothing is written.
void ClassViewTest::theWindowKeepsRuns() {
    QTemporaryDir results;
    auto printers = []() -> std::unique_ptr<ReportPrinter> { return nullptr; };
    auto oneQuestionRun = [](Form1& form) {
        QuizState& state = form.state();
        state.userName = QStringLiteral("Noé");
        state.textPath = QStringLiteral("/bibliotheque/textes/conte.txt");
        state.textContent = QStringLiteral("Le conte du loup\r\nIl était une fois…");
        state.questionnaire.questionCount = 1;
        QuestionEntry& entry = state.questionnaire.entries[1];
        entry.questionText = QStringLiteral("Qui ?");
        entry.choiceCount = 2;
        entry.choiceText[1] = QStringLiteral("Le loup");
        entry.choiceText[2] = QStringLiteral("La pie");
        entry.correctChoice = 1;
        state.questionNo = 2;
        state.verdict = QStringLiteral("V");
        state.answers[1] = QStringLiteral("1");
        state.startTime = 9 * 3600;
        state.endTime = 9 * 3600 + 42;
    };
    // The end screen's box is closed as soon as it shows.
    auto closeBoxes = [] {
        QTimer::singleShot(50, [] {
            if (QWidget* box = testing::openBox()) box->close();
        });
    };

    StoredSettings on;
    on.stored.libraryRoot = dir_.path();
    on.stored.resultsFolder = results.path();
    {
        Form1 form(on, clock_, printers);
        oneQuestionRun(form);
        closeBoxes();
        form.findChild<QPushButton*>(QStringLiteral("fin"))->click();
        form.close();  // the finished run is not kept again
    }
    {
        Form1 form(on, clock_, printers);
        oneQuestionRun(form);
        form.state().userName = QStringLiteral("Inès");
        // Closing a run under way asks the child first: « Oui ». The first window's end told
        // the application to quit, which would end the box at once: an event loop run to its
        // end clears that, as the next start of the program does.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        QTimer::singleShot(50, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                for (QPushButton* button : box->findChildren<QPushButton*>())
                    if (button->text() == QLatin1String("Oui")) button->click();
        });
        form.close();
    }
    QStringList kept;
    for (const JournalEntry& entry : readJournal(results.path()).entries)
        kept << entry.record.pupil + (entry.record.finished ? u'+' : u'-') +
                    QString::number(entry.record.workingSeconds);
    kept.sort();
    // Inès left at 16:30 (the test's clock) a run opened at 09:00.
    QCOMPARE(kept, (QStringList{"Inès-27000", "Noé+42"}));

    StoredSettings off;
    off.stored.libraryRoot = dir_.path();
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    {
        Form1 form(off, clock_, printers);
        oneQuestionRun(form);
        closeBoxes();
        form.findChild<QPushButton*>(QStringLiteral("fin"))->click();
        oneQuestionRun(form);
        form.close();
    }
    QVERIFY(QDir(home.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                .isEmpty());
    QCOMPARE(filesIn(results.path()).size(), 2);
}

QTEST_MAIN(ClassViewTest)
void ClassViewTest::keyboardAndNames() {
    // A pupil's teacher who cannot see the screen: Tab goes from the table to the next control
    // (the arrows stay inside it), and each control has a French name to be read by.
    const auto view = dialog();
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    view->activateWindow();
    auto* runs = view->findChild<QTableView*>(QStringLiteral("runs"));
    runs->setFocus();
    QTRY_VERIFY(runs->hasFocus());
    QTest::keyClick(runs, Qt::Key_Down);
    QVERIFY(runs->hasFocus());
    QTest::keyClick(runs, Qt::Key_Tab);
    QVERIFY(!runs->hasFocus());

    QStringList names;
    for (QWidget* widget : view->findChildren<QWidget*>()) {
        if (!qobject_cast<QTableView*>(widget) && !qobject_cast<QLineEdit*>(widget) &&
            !qobject_cast<QPushButton*>(widget))
            continue;
        if (qobject_cast<QLineEdit*>(widget) && widget->parent() &&
            !qobject_cast<QWidget*>(widget->parent())->isVisibleTo(view.get()))
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(face);
        names.append(face->text(QAccessible::Name));
    }
    names.sort();
    QCOMPARE(names, (QStringList{"Ajouter un élève…", "Attribuer à un élève de la liste…",
                                 "Coller une colonne d'un tableur", "Compétences",
                                 "Exporter pour un tableur…", "Fermer", "Filtrer les séances",
                                 "Imprimer le résumé", "Questions du texte choisi",
                                 "Relire le dossier", "Renommer…", "Retirer", "Supprimer",
                                 "Séances", "Textes", "Voir la feuille de réponses", "Élèves"}));
}

#include "tst_classview.moc"
