#include "workshop/check.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "library/paths.h"
#include "library/questionfile.h"
#include "library/textfile.h"

namespace olmaro {

QString LibraryProblem::text() const {
    return file + QLatin1Char(':') + QString::number(line) + QLatin1String(": ") + message;
}

namespace {

const QString kTextsFolderName = QStringLiteral("textes");

// What a question file holds that pupils cannot use.
void checkQuestionFile(const QString& path, QList<LibraryProblem>& problems) {
    const TextFileRead file = readTextFile(path);
    if (!file.ok) {
        problems.append(
            {path, 1,
             QStringLiteral("le fichier de questions n'a pas pu être lu : %1.").arg(file.reason)});
        return;
    }
    const QString trimmed = file.text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("0")) {
        problems.append({path, 1,
                         QStringLiteral("le fichier de questions ne contient encore aucune "
                                        "question ; les élèves ne peuvent pas faire l'exercice.")});
        return;
    }
    const QuestionFileResult read = parseQuestionnaire(file.text, QFileInfo(path).fileName());
    if (!read.ok) problems.append({path, qMax(1, read.line), read.message});
}

// The question file name that a text's name asks for, in lower case.
QString wantedQuestionName(const QString& textName) {
    return QFileInfo(questionPathFor(QStringLiteral("/"), textName)).fileName().toLower();
}

QStringList filesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

void checkTextsFolder(const QString& folder, LibraryCheck& check) {
    const QStringList texts = filesOf(folder);
    const QStringList questionFolders =
        QDir(folder).entryList({}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);

    QSet<QString> wanted;
    for (const QString& text : texts) wanted.insert(wantedQuestionName(text));

    QSet<QString> present;
    for (const QString& sub : questionFolders) {
        if (sub.compare(kQuestionFolderName, Qt::CaseInsensitive) != 0) continue;
        const QString questionFolder = joinPath(folder, sub);
        for (const QString& name : filesOf(questionFolder)) {
            if (!name.endsWith(kQuestionFileSuffix, Qt::CaseInsensitive)) continue;
            const QString path = joinPath(questionFolder, name);
            ++check.questionFiles;
            present.insert(name.toLower());
            checkQuestionFile(path, check.problems);
            if (!wanted.contains(name.toLower())) {
                const QString stem = name.left(name.size() - kQuestionFileSuffix.size());
                check.problems.append(
                    {path, 1,
                     QStringLiteral("aucun texte n'a ce fichier de questions : on attendait un "
                                    "texte « %1.txt » dans %2.")
                         .arg(stem, folder)});
            }
        }
    }
    for (const QString& text : texts) {
        ++check.texts;
        const QString path = joinPath(folder, text);
        if (!QFileInfo(path).isReadable())
            check.problems.append({path, 1, QStringLiteral("le texte ne peut pas être lu.")});
        if (!present.contains(wantedQuestionName(text)))
            check.problems.append(
                {path, 1,
                 QStringLiteral("le texte n'a pas de fichier de questions : on attendait %1.")
                     .arg(questionPathFor(folder, text))});
    }
}

bool byPlace(const LibraryProblem& a, const LibraryProblem& b) {
    if (a.file != b.file) return a.file < b.file;
    return a.line < b.line;
}

}  // namespace

LibraryCheck checkLibrary(const QString& path) {
    LibraryCheck check;
    const QFileInfo info(path);
    if (!info.exists()) {
        check.error = QStringLiteral("%1 n'existe pas").arg(path);
        return check;
    }
    if (info.isDir()) {
        const QString texts = QFileInfo(joinPath(path, kTextsFolderName)).isDir()
                                  ? joinPath(path, kTextsFolderName)
                                  : path;
        if (!QFileInfo(texts).isReadable() || !QFileInfo(texts).isExecutable()) {
            check.error = QStringLiteral("le dossier %1 ne peut pas être lu").arg(texts);
            return check;
        }
        checkTextsFolder(texts, check);
    } else if (isQuestionFilePath(path)) {
        ++check.questionFiles;
        checkQuestionFile(path, check.problems);
    } else {
        ++check.texts;
        const QString folder = info.path();
        const QString questions = findQuestionFile(folder, info.fileName());
        if (!QFileInfo(questions).isFile()) {
            check.problems.append(
                {path, 1,
                 QStringLiteral("le texte n'a pas de fichier de questions : on attendait %1.")
                     .arg(questions)});
        } else {
            ++check.questionFiles;
            checkQuestionFile(questions, check.problems);
        }
    }
    std::stable_sort(check.problems.begin(), check.problems.end(), byPlace);
    check.ran = true;
    return check;
}

LibraryCheck checkLibraries(const QStringList& paths) {
    LibraryCheck all;
    all.ran = true;
    for (const QString& path : paths) {
        const LibraryCheck one = checkLibrary(path);
        if (!one.ran) {
            all.ran = false;
            all.error = one.error;
            return all;
        }
        all.problems += one.problems;
        all.texts += one.texts;
        all.questionFiles += one.questionFiles;
    }
    return all;
}

}  // namespace olmaro
