#include "library/exerciseload.h"

#include <algorithm>
#include <thread>

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "files/joinpath.h"
#include "files/sharedfiles.h"
#include "library/paths.h"

namespace olmaro {

QuestionFileResult readSettledQuestionFile(const QString& path, std::chrono::milliseconds settle) {
    if (!isNetworkFileSystem(path)) return readQuestionFile(path);
    // On a share the file is read until it is whole as the server has it, not cut to a size the
    // client learnt before another PC replaced it, and the questions are taken from that reading;
    // a file that is whole but does not parse may be caught between two saves: it is read again.
    const auto deadline = std::chrono::steady_clock::now() + settle;
    std::chrono::milliseconds pause{20};
    for (;;) {
        const TextFileRead file = readSettledTextFile(path, settle);
        QuestionFileResult read = questionsFromFile(file, path);
        if (read.ok || !file.ok || std::chrono::steady_clock::now() >= deadline) return read;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(250));
    }
}

QStringList textsWithoutQuestions(const QString& folder) {
    // A new exercise's file is a few bytes long; one that is longer holds something.
    constexpr qint64 kLongestEmpty = 64;
    QStringList found;
    const QStringList names = QDir(folder).entryList(QDir::Files);
    for (const QString& name : names) {
        if (isQuestionFilePath(joinPath(folder, name))) continue;
        const QFileInfo questions(findQuestionFile(folder, name));
        if (!questions.isFile() || questions.size() > kLongestEmpty) continue;
        const TextFileRead file = readTextFile(questions.filePath());
        if (file.ok && holdsNoQuestionYet(file.text)) found.append(name);
    }
    return found;
}

QStringList draftTexts(const QString& folder) {
    // Most folders have few side files, or none: the question folder is listed once, and only
    // the texts whose side file is there are looked at.
    const QString questions = joinPath(folder, kQuestionFolderName);
    QSet<QString> drafts;
    for (const QString& name : QDir(questions).entryList(QDir::Files)) {
        if (!name.endsWith(QLatin1String(".exercice.json"), Qt::CaseInsensitive)) continue;
        const QString path = joinPath(questions, name);
        const ExtrasRead read = readExtras(path);
        if (read.kind == ExtrasRead::Kind::Read && read.extras.draft) drafts.insert(path);
    }
    QStringList found;
    if (drafts.isEmpty()) return found;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        if (isQuestionFilePath(joinPath(folder, name))) continue;
        if (drafts.contains(extrasPathFor(findQuestionFile(folder, name)))) found.append(name);
    }
    return found;
}

ExerciseFiles loadExerciseFiles(const QString& folder, const QString& fileName, bool withQuestions,
                                std::chrono::milliseconds settle) {
    ExerciseFiles files;
    files.text = readSettledTextFile(textPathFor(folder, fileName), settle);
    if (!files.text.ok) return files;
    files.questionPath = findQuestionFile(folder, fileName);
    if (!withQuestions) return files;
    files.questions = readSettledQuestionFile(files.questionPath, settle);
    if (files.questions->ok) files.extras = readExtras(extrasPathFor(files.questionPath));
    return files;
}

}  // namespace olmaro
