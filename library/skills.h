#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The teacher's skill names for the library: « competences.txt » at its root, one skill a line,
// UTF-8. A question may carry one of them, and the class view counts right answers by skill.
namespace olmaro {

struct SkillList {
    QStringList skills;     // in the file's order, each once, without blanks around it
    QStringList problems;   // what was left out and why, in French, each with its line
    bool fromFile = false;  // false: the file is missing and the skills are the starting list
};

// The longest skill name kept: a name, not a sentence.
inline constexpr int kMaxSkillLength = 80;
// The most skills kept: a short list a teacher can choose from.
inline constexpr int kMaxSkills = 30;

// The skills a library starts with when it has no list of its own.
QStringList startingSkills();
// The skills of a list file's bytes; blank lines are passed over, a repeated name (whatever its
// case) is kept once.
SkillList parseSkills(const QByteArray& bytes);
// The list file of the library at root.
QString skillsPathFor(const QString& libraryRoot);
// Reads the list at path; a missing file gives the starting list.
SkillList readSkills(const QString& path);

}  // namespace olmaro
