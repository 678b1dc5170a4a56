#include "results/summary.h"

#include <QHash>

#include <algorithm>
#include <map>
#include <set>

namespace olmaro::results {

namespace {

QString textKey(const QString& textFile) {
    return textFile.toLower();
}

bool sameText(const QString& recordFile, const QString& wanted) {
    if (recordFile.compare(wanted, Qt::CaseInsensitive) == 0) return true;
    return recordFile.compare(wanted + QLatin1String(".txt"), Qt::CaseInsensitive) == 0;
}

double average(qint64 sum, int count) {
    return count > 0 ? double(sum) / count : 0;
}

// A field of the spreadsheet: quoted when it holds a separator, a quote or a line end; a text
// that a spreadsheet would take for a formula gets an apostrophe in front.
QString csvField(const QString& value) {
    QString field = value;
    if (!field.isEmpty() && QStringLiteral("=+-@\t\r").contains(field.front()))
        field.prepend(u'\'');
    if (field.contains(u';') || field.contains(u'"') || field.contains(u'\n') ||
        field.contains(u'\r')) {
        field.replace(QLatin1String("\""), QLatin1String("\"\""));
        field = u'"' + field + u'"';
    }
    return field;
}

}  // namespace

QString foldedName(const QString& name) {
    QString folded;
    const QString decomposed = name.normalized(QString::NormalizationForm_KD);
    for (QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        const QChar lower = c.toLower();
        if (lower == u'œ')
            folded += QLatin1String("oe");
        else if (lower == u'æ')
            folded += QLatin1String("ae");
        else if (lower == u'ß')
            folded += QLatin1String("ss");
        else
            folded += lower;
    }
    return folded.simplified();
}

namespace {

// foldedName for the names of a class's runs, few and each met many times: each folded once.
class NameFolder {
public:
    const QString& operator()(const QString& name) {
        auto it = folded_.find(name);
        if (it == folded_.end()) it = folded_.insert(name, foldedName(name));
        return *it;
    }

private:
    QHash<QString, QString> folded_;
};

}  // namespace

QList<TextSummary> summariseTexts(const QList<JournalEntry>& entries) {
    struct Building {
        TextSummary summary;
        qint64 percentSum = 0;
        std::set<QString> pupils;
    };
    std::map<QString, Building> byText;
    NameFolder fold;
    for (const JournalEntry& entry : entries) {
        const RunRecord& r = entry.record;
        Building& b = byText[textKey(r.textFile)];
        TextSummary& s = b.summary;
        s.textFile = r.textFile;
        s.textTitle = r.textTitle;
        ++s.runs;
        b.pupils.insert(fold(r.pupil));
        if (r.finished) {
            ++s.finishedRuns;
            b.percentSum += r.percent;
        }
        if (s.questions.size() < r.questions.size()) s.questions.resize(r.questions.size());
        for (int q = 0; q < r.questions.size(); ++q) {
            QuestionShare& share = s.questions[q];
            share.number = q + 1;
            share.text = r.questions[q].text;
            if (r.questions[q].verdict.isNull()) continue;
            ++share.answered;
            if (r.questions[q].verdict == u'V') ++share.right;
        }
    }
    QList<TextSummary> summaries;
    for (auto& [key, b] : byText) {
        TextSummary& s = b.summary;
        s.pupils = int(b.pupils.size());
        s.averagePercent = average(b.percentSum, s.finishedRuns);
        double lowest = 2;
        for (QuestionShare& share : s.questions) {
            if (share.answered == 0) continue;
            share.share = double(share.right) / share.answered;
            if (share.share < lowest) {
                lowest = share.share;
                s.missedQuestion = share.number;
            }
        }
        summaries.append(s);
    }
    return summaries;
}

QList<PupilSummary> summarisePupils(const QList<JournalEntry>& entries) {
    struct Building {
        PupilSummary summary;
        qint64 percentSum = 0;
        std::set<QString> texts;
    };
    std::map<QString, Building> byPupil;
    NameFolder fold;
    for (const JournalEntry& entry : entries) {
        const RunRecord& r = entry.record;
        Building& b = byPupil[fold(r.pupil)];
        PupilSummary& s = b.summary;
        if (s.runs == 0) s.name = r.pupil;
        ++s.runs;
        if (r.finished) {
            ++s.finishedRuns;
            b.percentSum += r.percent;
        }
        if (b.texts.insert(textKey(r.textFile)).second) s.texts.append(r.textFile);
        if (!s.lastDate.isValid() || r.date > s.lastDate) s.lastDate = r.date;
    }
    QList<PupilSummary> summaries;
    for (auto& [key, b] : byPupil) {
        b.summary.averagePercent = average(b.percentSum, b.summary.finishedRuns);
        summaries.append(b.summary);
    }
    return summaries;
}

bool RunFilter::keeps(const RunRecord& record) const {
    if (!textFile.isEmpty() && !sameText(record.textFile, textFile)) return false;
    if (since.isValid() && record.date < since) return false;
    return true;
}

QList<JournalEntry> filtered(const QList<JournalEntry>& entries, const RunFilter& filter) {
    QList<JournalEntry> kept;
    for (const JournalEntry& entry : entries)
        if (filter.keeps(entry.record)) kept.append(entry);
    return kept;
}

QList<QByteArray> filesOfPupil(const QList<JournalEntry>& entries, const QString& name) {
    const QString wanted = foldedName(name);
    QList<QByteArray> files;
    NameFolder fold;
    for (const JournalEntry& entry : entries)
        if (fold(entry.record.pupil) == wanted) files.append(entry.localName);
    return files;
}

QList<QByteArray> filesOfText(const QList<JournalEntry>& entries, const QString& textFile) {
    QList<QByteArray> files;
    for (const JournalEntry& entry : entries)
        if (entry.record.textFile.compare(textFile, Qt::CaseInsensitive) == 0)
            files.append(entry.localName);
    return files;
}

QList<QByteArray> filesBefore(const QList<JournalEntry>& entries, const QDate& day) {
    QList<QByteArray> files;
    for (const JournalEntry& entry : entries)
        if (entry.record.date < day) files.append(entry.localName);
    return files;
}

QString decimalText(double value, int decimals) {
    return QString::number(value, 'f', decimals).replace(u'.', u',');
}

QByteArray runsCsv(const QList<JournalEntry>& entries) {
    const QString dateFormat = QStringLiteral("dd/MM/yyyy");
    const QString timeFormat = QStringLiteral("HH:mm:ss");
    QString csv = QStringLiteral(
        "Élève;Texte;Titre;Date;Début;Fin;Temps de travail (min);Questions;Justes;Erreurs;"
        "Réponses non valables;Réussite (%);Terminé;Suivi\r\n");
    for (const JournalEntry& entry : entries) {
        const RunRecord& r = entry.record;
        const QStringList fields = {
            csvField(r.pupil),
            csvField(r.textFile),
            csvField(r.textTitle),
            r.date.toString(dateFormat),
            r.start.toString(timeFormat),
            r.end.toString(timeFormat),
            decimalText(r.workingSeconds / 60.0, 2),
            QString::number(r.questionCount),
            QString::number(r.right),
            QString::number(r.wrong),
            QString::number(r.invalid),
            QString::number(r.percent),
            r.finished ? QStringLiteral("oui") : QStringLiteral("non"),
            csvField(r.followUp),
        };
        csv += fields.join(u';') + QLatin1String("\r\n");
    }
    return QByteArrayLiteral("\xEF\xBB\xBF") + csv.toUtf8();
}

}  // namespace olmaro::results
