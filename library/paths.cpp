#include "library/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace olmaro {

namespace {

// The name without its last count characters, counting a surrogate pair as one character so
// that a name is never cut in the middle of one.
QString withoutLastCharacters(const QString& name, int count) {
    qsizetype end = name.size();
    for (int removed = 0; removed < count && end > 0; ++removed) {
        --end;
        if (end > 0 && name[end].isLowSurrogate() && name[end - 1].isHighSurrogate()) --end;
    }
    return name.left(end);
}

// Entries of folder whose name equals name ignoring case, the exact spelling first, then the
// others in a fixed order so that the same library always gives the same file.
QStringList sameNameIgnoringCase(const QString& folder, const QString& name, QDir::Filters kind) {
    QStringList found;
    const QStringList entries =
        QDir(folder).entryList(kind | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) found.append(entry);
    found.sort();
    if (found.removeOne(name)) found.prepend(name);
    return found;
}

}  // namespace

QString textPathFor(const QString& folder, const QString& fileName) {
    return joinPath(folder, fileName);
}

QString questionPathFor(const QString& folder, const QString& fileName) {
    return joinPath(joinPath(folder, kQuestionFolderName),
                    withoutLastCharacters(fileName, 4) + kQuestionFileSuffix);
}

QString findQuestionFile(const QString& folder, const QString& fileName) {
    const QString exact = questionPathFor(folder, fileName);
    if (QFileInfo::exists(exact)) return exact;

    const QString wanted = QFileInfo(exact).fileName();
    const QStringList questionFolders =
        sameNameIgnoringCase(folder, kQuestionFolderName, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& questionFolder : questionFolders) {
        const QString inside = joinPath(folder, questionFolder);
        const QStringList files = sameNameIgnoringCase(inside, wanted, QDir::Files);
        if (!files.isEmpty()) return joinPath(inside, files.first());
    }
    return exact;
}

bool isQuestionFilePath(const QString& path) {
    const QFileInfo info(path);
    if (info.fileName().endsWith(kQuestionFileSuffix, Qt::CaseInsensitive)) return true;
    return QFileInfo(info.path()).fileName().compare(kQuestionFolderName, Qt::CaseInsensitive) == 0;
}

}  // namespace olmaro
