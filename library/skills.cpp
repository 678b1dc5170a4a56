/*
 * Reads the teacher's skill list and keeps the names that can be used, with a message for each
 * line it rejects. readSkills checks the file before opening it and hands its bytes to
 * parseSkills, which needs no disk. A missing file gives the starting skills, whereas one that is
 * refused gives an empty list and a problem.
 */
#include "library/skills.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include "files/joinpath.h"

namespace olmaro {

namespace {

// A list of thirty short names is far smaller; a larger file is not one.
constexpr qint64 kMaxSkillsBytes = 64 * 1024;

SkillList refused(const QString& problem) {
    SkillList list;
    list.problems << problem;
    return list;
}

}  // namespace

QStringList startingSkills() {
    return {QStringLiteral("Repérer une information"), QStringLiteral("Comprendre un mot"),
            QStringLiteral("Faire une inférence")};
}

SkillList parseSkills(const QByteArray& bytes) {
    // Stateless makes a sequence cut off at the end an error. The result is stored as a QString
    // because the decoding runs on that conversion, and hasError means nothing before it.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return refused(QStringLiteral("la liste des compétences n'est pas écrite en UTF-8"));
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    SkillList list;
    list.fromFile = true;
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    QStringList seen;  // case folded
    for (int i = 0; i < lines.size(); ++i) {
        // Runs of blanks inside the name become one space too, so names differing only in spacing
        // count as repeats, and a tab never reaches the control character test.
        const QString name = lines[i].simplified();
        const int line = i + 1;
        if (name.isEmpty()) continue;
        bool control = false;
        for (QChar c : name) control = control || c.unicode() < 0x20 || c.unicode() == 0x7F;
        if (control) {
            list.problems
                << QStringLiteral("ligne %1 : un caractère de commande, laissée de côté").arg(line);
        } else if (name.size() > kMaxSkillLength) {
            list.problems << QStringLiteral("ligne %1 : plus de %2 caractères, laissée de côté")
                                 .arg(line)
                                 .arg(kMaxSkillLength);
        } else if (seen.contains(name.toCaseFolded())) {
            list.problems
                << QStringLiteral("ligne %1 : « %2 » est déjà dans la liste").arg(line).arg(name);
        } else if (list.skills.size() == kMaxSkills) {
            // Tested after the repeats: with 30 skills kept, a repeated name is still reported as
            // such, and the first new one ends the reading with a single message.
            list.problems << QStringLiteral(
                                 "ligne %1 : la liste a déjà %2 compétences, le reste "
                                 "est laissé de côté")
                                 .arg(line)
                                 .arg(kMaxSkills);
            break;
        } else {
            seen << name.toCaseFolded();
            list.skills << name;
        }
    }
    // A file with nothing but blank lines gives an empty list, not the starting skills.
    return list;
}

QString skillsPathFor(const QString& libraryRoot) {
    return joinPath(libraryRoot, QStringLiteral("competences.txt"));
}

SkillList readSkills(const QString& path) {
    const QFileInfo info(path);
    // exists() follows links, so a link to nowhere looks missing; isSymLink sends it to the
    // refusal below instead.
    if (!info.exists() && !info.isSymLink()) {
        SkillList list;
        list.skills = startingSkills();
        return list;
    }
    if (info.isSymLink() || !info.isFile())
        return refused(QStringLiteral("%1 n'est pas un fichier ordinaire").arg(path));
    if (info.size() > kMaxSkillsBytes)
        return refused(QStringLiteral("%1 est trop grand pour une liste de compétences").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refused(QStringLiteral("%1 ne peut pas être lu (%2)").arg(path, file.errorString()));
    // The bound holds even if the file has grown since its size was checked.
    return parseSkills(file.read(kMaxSkillsBytes + 1));
}

}  // namespace olmaro
