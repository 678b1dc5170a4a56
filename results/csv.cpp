#include "results/csv.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "results/summary.h"

namespace olmaro::results {

namespace {

bool isControl(QChar c) {
    return c.category() == QChar::Other_Control;
}

// Blanks, format characters (zero-width, direction marks) and marks standing alone do not show:
// a spreadsheet may still read past them to a formula.
bool shows(QChar c) {
    if (c.isSpace()) return false;
    switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_Enclosing:
            return false;
        default:
            return true;
    }
}

bool startsFormula(const QString& field) {
    const auto first = std::find_if(field.begin(), field.end(), shows);
    return first != field.end() && QStringLiteral("=+-@\uFF1D\uFF0B\uFF0D\uFF20").contains(*first);
}

QString number(int value) {
    return QString::number(value);
}

}  // namespace

QString withoutControls(const QString& text) {
    if (std::none_of(text.begin(), text.end(), isControl)) return text;
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            kept += u' ';
        else if (!isControl(c))
            kept += c;
    }
    return kept;
}

QString csvField(const QString& value) {
    QString field = withoutControls(value);
    if (startsFormula(field)) field.prepend(u'\'');
    if (field.contains(u';') || field.contains(u'"')) {
        field.replace(QLatin1String("\""), QLatin1String("\"\""));
        field = u'"' + field + u'"';
    }
    return field;
}

QList<CsvColumn<JournalEntry>> runColumns(int answerColumns) {
    using Column = CsvColumn<JournalEntry>;
    const QString dateFormat = QStringLiteral("dd/MM/yyyy");
    const QString timeFormat = QStringLiteral("HH:mm:ss");
    QList<Column> columns = {
        {QStringLiteral("Élève"), [](const JournalEntry& e) { return e.record.pupil; }},
        {QStringLiteral("Texte"), [](const JournalEntry& e) { return e.record.textFile; }},
        {QStringLiteral("Titre"), [](const JournalEntry& e) { return e.record.textTitle; }},
        {QStringLiteral("Date"),
         [dateFormat](const JournalEntry& e) { return e.record.date.toString(dateFormat); }},
        {QStringLiteral("Début"),
         [timeFormat](const JournalEntry& e) { return e.record.start.toString(timeFormat); }},
        {QStringLiteral("Fin"),
         [timeFormat](const JournalEntry& e) { return e.record.end.toString(timeFormat); }},
        {QStringLiteral("Temps de travail (min)"),
         [](const JournalEntry& e) { return decimalText(e.record.workingSeconds / 60.0, 2); }},
        {QStringLiteral("Questions"),
         [](const JournalEntry& e) { return number(e.record.questionCount); }},
        {QStringLiteral("Justes"), [](const JournalEntry& e) { return number(e.record.right); }},
        {QStringLiteral("Erreurs"), [](const JournalEntry& e) { return number(e.record.wrong); }},
        {QStringLiteral("Réponses non valables"),
         [](const JournalEntry& e) { return number(e.record.invalid); }},
        {QStringLiteral("Réussite (%)"),
         [](const JournalEntry& e) { return number(runScore(e.record)); }},
        {QStringLiteral("Terminé"),
         [](const JournalEntry& e) {
             return e.record.finished ? QStringLiteral("oui") : QStringLiteral("non");
         }},
        {QStringLiteral("Suivi"), [](const JournalEntry& e) { return e.record.followUp; }},
    };
    columns.append({QStringLiteral("Répondues"),
                    [](const JournalEntry& e) { return number(answeredCount(e.record)); }});
    columns.append({QStringLiteral("Lecture (s)"), [](const JournalEntry& e) {
                        return e.record.readingSeconds >= 0 ? number(e.record.readingSeconds)
                                                            : QString();
                    }});
    columns.append({QStringLiteral("Mots/min"), [](const JournalEntry& e) {
                        const std::optional<int> speed = wordsPerMinute(e.record);
                        return speed ? number(*speed) : QString();
                    }});
    // The choice given to each question; empty when it got none.
    for (int q = 0; q < answerColumns; ++q)
        columns.append({QStringLiteral("Q%1").arg(q + 1), [q](const JournalEntry& e) {
                            const QList<AnsweredQuestion>& questions = e.record.questions;
                            return q < questions.size() && questions[q].chosen > 0
                                       ? number(questions[q].chosen)
                                       : QString();
                        }});
    return columns;
}

namespace {

// The runs' columns for each number of questions, made once.
using RunColumns = std::array<QList<CsvColumn<JournalEntry>>, QuestionShare::kMaxQuestions + 1>;

std::shared_ptr<const RunColumns> allRunColumns() {
    auto columns = std::make_shared<RunColumns>();
    for (int n = 0; n <= QuestionShare::kMaxQuestions; ++n) (*columns)[n] = runColumns(n);
    return columns;
}

int questionColumns(int questionCount) {
    return std::clamp(questionCount, 0, QuestionShare::kMaxQuestions);
}

// A run's line without its line end, with the answer columns of its own questions only.
QByteArray runLine(const RunColumns& columns, const JournalEntry& e) {
    const QList<CsvColumn<JournalEntry>>& own = columns[questionColumns(e.record.questionCount)];
    QByteArray line;
    for (qsizetype c = 0; c < own.size(); ++c) {
        if (c > 0) line += ';';
        line += csvField(own[c].format(e)).toUtf8();
    }
    return line;
}

// The heading for the most questions, then each line made as long with empty answer columns.
template <typename Line>
QByteArray runsTable(int most, qsizetype count, Line line) {
    QByteArray csv = QByteArrayLiteral("\xEF\xBB\xBF");
    const QList<CsvColumn<JournalEntry>> columns = runColumns(most);
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (c > 0) csv += ';';
        csv += csvField(columns[c].header).toUtf8();
    }
    csv += "\r\n";
    for (qsizetype i = 0; i < count; ++i) {
        const auto [text, questions] = line(i);
        csv += text;
        csv += QByteArray(most - questionColumns(questions), ';');
        csv += "\r\n";
    }
    return csv;
}

}  // namespace

QByteArray runsCsv(const QList<JournalEntry>& entries) {
    int most = 0;
    for (const JournalEntry& e : entries)
        most = std::max(most, questionColumns(e.record.questionCount));
    const std::shared_ptr<const RunColumns> columns = allRunColumns();
    return runsTable(most, entries.size(), [&](qsizetype i) {
        return std::pair(runLine(*columns, entries[i]), entries[i].record.questionCount);
    });
}

RowMaker runRow(const RunFilter& filter) {
    return [filter, columns = allRunColumns()](const JournalEntry& e) -> std::optional<QByteArray> {
        if (!filter.keeps(e.record)) return std::nullopt;
        return runLine(*columns, e);
    };
}

QByteArray runsCsv(const JournalRows& rows) {
    int most = 0;
    for (const JournalRow& row : rows.rows)
        most = std::max(most, questionColumns(row.questionCount));
    return runsTable(most, rows.rows.size(), [&](qsizetype i) {
        return std::pair(rows.rows[i].line, rows.rows[i].questionCount);
    });
}

QByteArray questionsCsv(const QList<TextSummary>& texts) {
    struct Row {
        const TextSummary* text;
        const QuestionShare* question;
    };
    using Column = CsvColumn<Row>;
    QList<Column> columns = {
        {QStringLiteral("Texte"), [](const Row& r) { return r.text->textFile; }},
        {QStringLiteral("Titre"), [](const Row& r) { return r.text->textTitle; }},
        {QStringLiteral("N°"), [](const Row& r) { return number(r.question->number); }},
        {QStringLiteral("Question"), [](const Row& r) { return r.question->text; }},
        {QStringLiteral("Bonne réponse"),
         [](const Row& r) {
             return r.question->rightChoice > 0 ? number(r.question->rightChoice) : QString();
         }},
        {QStringLiteral("Réponses"), [](const Row& r) { return number(r.question->answered); }},
        {QStringLiteral("Justes"), [](const Row& r) { return number(r.question->right); }},
        {QStringLiteral("Réussite (%)"),
         [](const Row& r) {
             return r.question->answered > 0 ? decimalText(100 * r.question->share, 0) : QString();
         }},
    };
    for (int k = 1; k <= QuestionShare::kMaxChoices; ++k)
        columns.append({QStringLiteral("Choix %1").arg(k),
                        [k](const Row& r) { return number(r.question->chosen[k]); }});
    QList<Row> rows;
    for (const TextSummary& text : texts)
        for (const QuestionShare& question : text.questions) rows.append({&text, &question});
    return csvTable(columns, rows);
}

}  // namespace olmaro::results
