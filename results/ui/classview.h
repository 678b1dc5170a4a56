#pragma once

#include <functional>
#include <optional>

#include <QDate>
#include <QDialog>
#include <QList>

#include "report/printer.h"
#include "results/journal.h"
#include "results/summary.h"

class QAbstractTableModel;
class QChart;
class QChartView;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class QTabWidget;

namespace olmaro {
class Clock;
}

namespace olmaro::results {

class ClassListPage;

// « Résultats de la classe »: the teacher's view of the runs kept in the results folder. A
// sortable table of the runs with a filter, a summary per text (the class average, the share of
// right answers of each question, the most missed one standing out) and per pupil, the count of
// files skipped, the export for a spreadsheet, deletion and the printed summary.
class ClassResultsDialog : public QDialog {
    Q_OBJECT

public:
    // What the view asks the teacher. Each has a real dialog by default; tests answer instead.
    struct Asker {
        std::function<QString(QWidget* parent)> exportPath;  // empty: cancelled
        std::function<bool(QWidget* parent, const QString& question)> confirm;
        // A day, the box starting at suggested; nothing: cancelled.
        std::function<std::optional<QDate>(QWidget* parent, const QDate& suggested)> day;
        std::function<void(QWidget* parent, const QString& message)> inform;
        // For « Liste de la classe »: a name typed, one picked from the list, the clipboard.
        std::function<std::optional<QString>(QWidget*, const QString&, const QString&)> name;
        std::function<std::optional<QString>(QWidget*, const QString&, const QStringList&)> pick;
        std::function<QString()> clipboard;
    };

    ClassResultsDialog(QString folder, ReportPrinterFactory printers, const Clock& clock,
                       QWidget* parent = nullptr, Asker asker = {});

    // Reads the folder again and fills every table.
    void reload();

    // The teacher's actions, also reached by the buttons.
    void exportCsv();
    void deleteRunsOfPupil();  // the pupil chosen in « Par élève »
    void deleteRunsOfText();   // the text chosen in « Par texte »
    void deleteRunsBefore();   // asks for a day
    void printSummary();
    // The answer sheet of the run at row of « Séances » as shown (sorted and filtered), in a
    // window of its own; nothing when the record is gone or no longer one.
    QDialog* openAnswerSheet(int row);

    // For tests: what is shown.
    QSortFilterProxyModel* runsView() const { return runsProxy_; }
    // Each page's, filled if it was not yet shown.
    QStandardItemModel* texts();
    QStandardItemModel* questions();
    QStandardItemModel* pupils();
    QString skippedText() const;
    ClassListPage* classList() const { return classList_; }
    QChart* questionsChart();  // of the text chosen in « Par texte »
    QChart* progressChart();   // of the pupil chosen in « Par élève »
    void setFilter(const QString& text);
    void chooseText(int row);
    void choosePupil(int row);

private:
    // The parts of the window, built once by the constructor in this order.
    void addRunsPage();
    void addTextsPage();
    void addPupilsPage();
    void addSkillsPage();
    QHBoxLayout* buttonRow();
    void nameForScreenReaders();

    void fillRuns();
    void fillPage(QWidget* page);                 // one not yet filled since the folder was read
    const QList<TextSummary>& textSummaries();    // made when first needed
    const QList<PupilSummary>& pupilSummaries();  // likewise
    void fillTexts();
    void fillPupils();
    void fillSkills();
    void showQuestionsOf(int textRow);
    void showProgressOf(int pupilRow);
    void deleteFiles(QList<QByteArray> files, const QString& what);
    QList<JournalEntry> shownRuns() const;

    QString folder_;
    ReportPrinterFactory printers_;
    const Clock& clock_;
    Asker asker_;

    JournalRead read_;
    std::optional<QList<TextSummary>> textSummaries_;
    std::optional<QList<PupilSummary>> pupilSummaries_;
    bool textsFilled_ = false, pupilsFilled_ = false, skillsFilled_ = false;

    QLabel* heading_ = nullptr;
    QLabel* skipped_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QAbstractTableModel* runs_ = nullptr;
    QSortFilterProxyModel* runsProxy_ = nullptr;
    QStandardItemModel* texts_ = nullptr;
    QStandardItemModel* questions_ = nullptr;
    QStandardItemModel* pupils_ = nullptr;
    QStandardItemModel* skills_ = nullptr;
    QTableView* runsTable_ = nullptr;
    QTableView* textsTable_ = nullptr;
    QTableView* questionsTable_ = nullptr;
    QTableView* pupilsTable_ = nullptr;
    ClassListPage* classList_ = nullptr;
    QWidget* textsPage_ = nullptr;
    QWidget* pupilsPage_ = nullptr;
    QWidget* skillsPage_ = nullptr;
    QChartView* questionsChart_ = nullptr;
    QChartView* progressChart_ = nullptr;
};

}  // namespace olmaro::results
