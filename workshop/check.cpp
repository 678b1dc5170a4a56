/*
 * Compares the texts of a folder with the question files meant for them and collects, as
 * LibraryProblem entries, what pupils would stumble on. checkLibraries hands each path to
 * checkLibrary, which finds out what kind of path it is and goes on to checkTextsFolder or
 * straight to checkQuestionFile; a question file that parses has its side file compared by
 * checkExtras. Two kinds of bad news stay apart: a fault in the library is appended to problems
 * and the check goes on, while a path or folder that cannot be looked at sets reason and ends the
 * check without ok. System errors travel from listingOf to its callers in errno, so it has to be
 * read before another call can change it.
 */
#include "workshop/check.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "files/fileerror.h"
#include "files/textfile.h"
#include "library/extras.h"
#include "library/paths.h"
#include "library/questionfile.h"

namespace olmaro {

QString LibraryProblem::text() const {
    return file + QLatin1Char(':') + QString::number(line) + QLatin1String(": ") + message;
}

namespace {

const QString kTextsFolderName = QStringLiteral("textes");

}  // namespace

// Builds the sentence from two halves: lines ends in "lue" or "lues" and the outer text completes
// it with "par personne". With count 5, from 12 and to 14 it speaks of "les 5 questions" and "les
// lignes 12 à 14"; with from equal to to, one line is named in the singular.
QString linesAfterMessage(int count, int from, int to) {
    const QString lines = from == to
                              ? QStringLiteral("la ligne %1 n'est lue").arg(from)
                              : QStringLiteral("les lignes %1 à %2 ne sont lues").arg(from).arg(to);
    const QString announced =
        count == 1 ? QStringLiteral("la question") : QStringLiteral("les %1 questions").arg(count);
    return QStringLiteral(
               "le fichier continue après %1 que la ligne 1 annonce : %2 par personne (le "
               "nombre de la ligne 1 est-il trop petit ?).")
        .arg(announced, lines);
}

namespace {

// What the side file of the question file at path says that this program cannot use; pupils do
// the exercise all the same, as its question file says.
void checkExtras(const QString& path, const Questionnaire& questionnaire,
                 QList<LibraryProblem>& problems) {
    const QString extrasPath = extrasPathFor(path);
    const ExtrasRead read = readExtras(extrasPath);
    switch (read.kind) {
        // A side file is optional: having none is no problem.
        case ExtrasRead::Kind::Absent:
            return;
        case ExtrasRead::Kind::Damaged:
            problems.append({extrasPath, 1,
                             QStringLiteral("le complément d'exercice ne peut pas être lu : %1 ; "
                                            "les élèves font l'exercice sans ses retours.")
                                 .arg(read.problem)});
            return;
        case ExtrasRead::Kind::Newer:
            problems.append({extrasPath, 1,
                             QStringLiteral("le complément d'exercice n'est pas lu : %1 ; les "
                                            "élèves font l'exercice sans ses retours.")
                                 .arg(read.problem)});
            return;
        // Only a side file that was read leaves the switch; the other kinds have returned, so the
        // comparison below works on extras that were filled.
        case ExtrasRead::Kind::Read:
            break;
    }
    for (const QString& mismatch : extrasMismatches(read.extras, questionnaire))
        problems.append({extrasPath, 1,
                         QStringLiteral("le complément d'exercice ne va pas avec le fichier de "
                                        "questions : %1 ; les élèves ne le voient pas.")
                             .arg(mismatch)});
}

// What a question file holds that pupils cannot use. localPath, when given, is path's bytes as
// its folder gave them.
void checkQuestionFile(const QString& path, QList<LibraryProblem>& problems,
                       const QByteArray& localPath = {}) {
    // path serves for messages and localPath for opening. They can differ when a name on disk is
    // not valid UTF-8, as decoding it to text and back would not give the same bytes. A caller
    // that has only the text path leaves localPath empty.
    const TextFileRead file = localPath.isEmpty() ? readTextFile(path, Stamping::Skipped)
                                                  : readTextFile(localPath, Stamping::Skipped);
    if (!file.ok) {
        problems.append(
            {path, 1,
             QStringLiteral("le fichier de questions n'a pas pu être lu : %1.").arg(file.reason)});
        return;
    }
    // Nothing but blanks, or a lone "0", is a file still to be filled in. It is caught before
    // parsing so that the teacher gets this message and not a parser's reason.
    const QString trimmed = file.text.trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("0")) {
        problems.append({path, 1,
                         QStringLiteral("le fichier de questions ne contient encore aucune "
                                        "question ; les élèves ne peuvent pas faire l'exercice.")});
        return;
    }
    // The parser gets the bare file name, without its folder.
    const QuestionFileResult read = parseQuestionnaire(file.text, QFileInfo(path).fileName());
    if (!read.ok) problems.append({path, qMax(1, read.line), read.reason});
    // A blank question or choice runs for the pupils, but is seldom meant.
    if (read.ok)
        for (const int line : read.blankLines)
            problems.append({path, line,
                             QStringLiteral("cette ligne (le texte d'une question ou d'un choix) "
                                            "est vide : l'élève n'y lit rien, un choix vide "
                                            "s'affiche avec son seul numéro.")});
    // extraFrom is above 0 only when something follows the announced questions. The questions
    // themselves are usable, so this is reported beside the other remarks and not in place of
    // them.
    if (read.ok && read.extraFrom > 0)
        problems.append(
            {path, read.extraFrom,
             linesAfterMessage(read.questionnaire.questionCount, read.extraFrom, read.extraTo)});
    // The side file is compared with the parsed questions, so it is looked at only when there are
    // some.
    if (read.ok) checkExtras(path, read.questionnaire, problems);
}

// The question file name that a text's name asks for, in lower case.
QString wantedQuestionName(const QString& textName) {
    // The folder "/" only gives questionPathFor something to build on; the file name alone is
    // kept. Both sets in checkTextsFolder hold lower-case names, so a text and its question file
    // match whatever their case.
    return QFileInfo(questionPathFor(QStringLiteral("/"), textName)).fileName().toLower();
}

// The files and the folders in folder (links followed), each sorted by name; nothing when the
// folder cannot be listed whole, with errno telling why: a share that stopped answering lists
// nothing, which must not pass for an empty library. Each name keeps its bytes as the folder
// gave them, to open the file by: a name that is not UTF-8 does not come back whole from text.
struct Entry {
    QString name;
    QByteArray local;
    // Sorting goes by the decoded name alone; local plays no part in it.
    bool operator<(const Entry& other) const { return name < other.name; }
};
struct Listing {
    QList<Entry> files;
    QList<Entry> folders;
};
std::optional<Listing> listingOf(const QString& folder) {
    // The folder is opened by its encoded name; when that fails, errno is left as opendir set it
    // for the caller's message.
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr) return std::nullopt;
    Listing listing;
    for (;;) {
        // readdir returns null both at the end of the folder and on an error, and touches errno
        // only on an error. It is cleared before each call because a failed fstatat in the round
        // before may have left a value, which would make a normal end look like a failure.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..") continue;
        // The type is asked of fstatat, with flags 0 so that a link counts as what it points to.
        // Pipes, sockets and devices match neither test below and are left out.
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) != 0) continue;  // a broken link
        if (S_ISREG(info.st_mode)) listing.files.append({QFile::decodeName(name), name});
        if (S_ISDIR(info.st_mode)) listing.folders.append({QFile::decodeName(name), name});
    }
    // Kept before closedir, which may set errno itself, and put back below for the caller.
    const int error = errno;
    ::closedir(dir);
    if (error != 0) {
        errno = error;
        return std::nullopt;
    }
    // readdir gives names in no set order; sorting makes two runs over the same folder report
    // alike.
    std::sort(listing.files.begin(), listing.files.end());
    std::sort(listing.folders.begin(), listing.folders.end());
    return listing;
}

// The error comes as a value, taken from errno at the call, so the string work done here cannot
// alter it.
QString unlistedReason(const QString& folder, int error) {
    return QStringLiteral("le dossier %1 ne peut pas être lu : %2")
        .arg(folder, fileErrorReason(error, folder + QStringLiteral("/.")));
}

// false, and check.error set, when a folder cannot be listed.
bool checkTextsFolder(const QString& folder, LibraryCheck& check) {
    const std::optional<Listing> top = listingOf(folder);
    if (!top) {
        check.reason = unlistedReason(folder, errno);
        return false;
    }
    const QList<Entry>& texts = top->files;
    const QList<Entry>& questionFolders = top->folders;
    const QByteArray localFolder = QFile::encodeName(folder);

    // The question file names that the texts ask for. The set is complete before the first
    // question file is looked at, or a file could be called an orphan because its text came later.
    QSet<QString> wanted;
    for (const Entry& text : texts) wanted.insert(wantedQuestionName(text.name));

    // The question file names found, gathered over all matching folders and read only after the
    // last of them.
    QSet<QString> present;
    for (const Entry& sub : questionFolders) {
        // Where the file system tells case apart, "qcm" and "QCM" can stand side by side: each is
        // searched, and their files are pooled in present.
        if (sub.name.compare(kQuestionFolderName, Qt::CaseInsensitive) != 0) continue;
        const QString questionFolder = joinPath(folder, sub.name);
        const std::optional<Listing> inside = listingOf(questionFolder);
        if (!inside) {
            // One question folder that cannot be listed ends the whole check: going on would
            // report each of its texts as lacking a question file.
            check.reason = unlistedReason(questionFolder, errno);
            return false;
        }
        for (const Entry& entry : inside->files) {
            const QString& name = entry.name;
            if (!name.endsWith(kQuestionFileSuffix, Qt::CaseInsensitive)) continue;
            const QString path = joinPath(questionFolder, name);
            ++check.questionFiles;
            // Noted before the file is read, so a damaged question file gives its own problem and
            // its text is not reported as having none as well.
            present.insert(name.toLower());
            // The path to open is joined from the bytes of each level: the encoded folder, then
            // the names as the two listings gave them.
            checkQuestionFile(path, check.problems,
                              localFolder + '/' + sub.local + '/' + entry.local);
            if (!wanted.contains(name.toLower())) {
                // The suffix was matched without regard to case, but its length is the same, so
                // cutting that many characters leaves the stem as written on disk.
                const QString stem = name.left(name.size() - kQuestionFileSuffix.size());
                check.problems.append(
                    {path, 1,
                     QStringLiteral("aucun texte n'a ce fichier de questions : on attendait un "
                                    "texte « %1.txt » dans %2.")
                         .arg(stem, folder)});
            }
        }
    }
    // Each regular file directly in the folder counts as a text, whatever its ending.
    for (const Entry& text : texts) {
        ++check.texts;
        const QString path = joinPath(folder, text.name);
        // Only the right to read is asked; the text itself is not opened.
        if (::access((localFolder + '/' + text.local).constData(), R_OK) != 0)
            check.problems.append({path, 1, QStringLiteral("le texte ne peut pas être lu.")});
        if (!present.contains(wantedQuestionName(text.name)))
            check.problems.append(
                {path, 1,
                 QStringLiteral("le texte n'a pas de fichier de questions : on attendait %1.")
                     .arg(questionPathFor(folder, text.name))});
    }
    return true;
}

// Problems on the same line of the same file compare as equal; a stable sort then leaves them in
// the order they were found.
bool byPlace(const LibraryProblem& a, const LibraryProblem& b) {
    if (a.file != b.file) return a.file < b.file;
    return a.line < b.line;
}

}  // namespace

LibraryCheck checkLibrary(const QString& path) {
    LibraryCheck check;
    const QFileInfo info(path);
    struct stat found {};
    if (::stat(QFile::encodeName(path).constData(), &found) != 0) {
        // A missing path, or one that goes through something that is not a folder, gets the plain
        // "n'existe pas"; other errors are explained by fileErrorReason.
        check.reason = errno == ENOENT || errno == ENOTDIR
                           ? QStringLiteral("%1 n'existe pas").arg(path)
                           : QStringLiteral("%1 ne peut pas être lu : %2")
                                 .arg(path, fileErrorReason(errno, path));
        return check;
    }
    if (S_ISDIR(found.st_mode)) {
        // A library holds its texts in « textes »; a folder without one is a texts folder.
        const QString inside = joinPath(path, kTextsFolderName);
        struct stat textsFound {};
        const bool hasTexts = ::stat(QFile::encodeName(inside).constData(), &textsFound) == 0;
        // Only a "textes" that is truly absent lets path pass for a texts folder. On another
        // error, such as a refused permission, falling back would check the wrong folder and
        // report on it as if it were the library.
        if (!hasTexts && errno != ENOENT && errno != ENOTDIR) {
            check.reason = unlistedReason(inside, errno);
            return check;
        }
        // A "textes" that exists but is not a folder does not make path a library: path itself is
        // then checked.
        const QString texts = hasTexts && S_ISDIR(textsFound.st_mode) ? inside : path;
        if (!checkTextsFolder(texts, check)) return check;
    } else if (isQuestionFilePath(path)) {
        // A question file given alone is checked for its content only; whether a text belongs to
        // it is not asked.
        ++check.questionFiles;
        checkQuestionFile(path, check.problems);
    } else {
        ++check.texts;
        const QString folder = info.path();
        // When no question file exists, the path returned here is still the one named in the
        // message as expected.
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
    // Reached only when everything could be looked at; ok says that the check ran, not that the
    // library has no problem.
    check.ok = true;
    return check;
}

LibraryCheck checkLibraries(const QStringList& paths) {
    LibraryCheck all;
    // Starts as ok, so an empty list of paths gives a successful check with zero counts.
    all.ok = true;
    for (const QString& path : paths) {
        const LibraryCheck one = checkLibrary(path);
        if (!one.ok) {
            all.ok = false;
            all.reason = one.reason;
            // The first path that cannot be checked ends the run. What earlier paths gave is still
            // in all, but callers must go by ok first.
            return all;
        }
        // Each path's problems are already sorted and are appended as they are, without a sort
        // across paths. A path given twice is counted and reported twice.
        all.problems += one.problems;
        all.texts += one.texts;
        all.questionFiles += one.questionFiles;
    }
    return all;
}

}  // namespace olmaro
