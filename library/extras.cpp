/*
 * Converts the JSON side file of an exercise to ExerciseExtras and back, and compares its contents
 * with a questionnaire. Reading goes from readExtras, which deals with the disk, to parseExtras,
 * which checks the envelope (size, encoding, format, version) before the flags and the questions.
 * The first problem met ends the reading with a French reason, and nothing read until then is
 * handed out. Keys the reader does not know are kept in otherKeys at both levels, and
 * serializeExtras starts from them, so a read followed by a write keeps them.
 */
#include "library/extras.h"

#include <cmath>

#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>

namespace olmaro {

namespace {

// A side file holds a few sentences per question: anything larger is not one.
constexpr qint64 kMaxExtrasBytes = 1024 * 1024;

// Written by serializeExtras and compared exactly by parseExtras: with another value here, side
// files already on disk would be reported as damaged.
const QString kFormat = QStringLiteral("olmaro-exercice");
const QString kFormatKey = QStringLiteral("format");
const QString kVersionKey = QStringLiteral("version");
const QString kShuffleKey = QStringLiteral("melangerChoix");
const QString kDraftKey = QStringLiteral("brouillon");
const QString kQuestionsKey = QStringLiteral("questions");
const QString kNameKey = QStringLiteral("nom");
const QString kSkillKey = QStringLiteral("competence");
const QString kFeedbackKey = QStringLiteral("retour");
const QString kChoiceFeedbackKey = QStringLiteral("retoursChoix");

// Builds a new result instead of marking the one being filled, so extras half read when the
// problem appeared never reach the caller.
ExtrasRead damaged(const QString& problem) {
    ExtrasRead read;
    read.kind = ExtrasRead::Kind::Damaged;
    read.problem = problem;
    return read;
}

ExtrasRead tooLarge() {
    return damaged(QStringLiteral("il est trop grand pour être un complément d'exercice"));
}

// A number key « 1 » to « max »; 0 otherwise.
int slotOf(const QString& key, int max) {
    // toInt alone would take « 03 » for 3. Comparing with the number written back refuses it, so
    // two different keys cannot fill the same slot. 0 can mean failure because slots start at 1.
    bool ok = false;
    const int n = key.toInt(&ok);
    if (!ok || n < 1 || n > max || key != QString::number(n)) return 0;
    return n;
}

// Text a pupil may be shown: no control character but the line end.
bool isShowable(const QString& text) {
    for (QChar c : text) {
        // A tab or a carriage return is refused too, so a text with CR LF line ends makes the
        // whole side file damaged.
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\n') || u == 0x7F) return false;
    }
    return true;
}

// The text of key in object, or why it cannot be one.
bool readText(const QJsonObject& object, const QString& key, QString& into, QString& problem,
              const QString& where) {
    // A missing key succeeds and leaves into as it was. An explicit null is not undefined: it
    // fails the string test and is refused.
    const QJsonValue value = object.value(key);
    if (value.isUndefined()) return true;
    if (!value.isString() || !isShowable(value.toString())) {
        problem = QStringLiteral("« %1 » de %2 n'est pas un texte").arg(key, where);
        return false;
    }
    into = value.toString();
    return true;
}

QString questionPlace(int q) {
    return QStringLiteral("la question %1").arg(q);
}

// Fills into as it goes: after a false return it may be partly filled, and parseExtras then drops
// the whole result.
bool readQuestion(const QJsonObject& object, int q, QuestionExtras& into, QString& problem) {
    const QString where = questionPlace(q);
    if (!readText(object, kNameKey, into.name, problem, where) ||
        !readText(object, kSkillKey, into.skill, problem, where) ||
        !readText(object, kFeedbackKey, into.feedback, problem, where))
        return false;
    const QJsonValue choices = object.value(kChoiceFeedbackKey);
    if (!choices.isUndefined()) {
        if (!choices.isObject()) {
            problem = QStringLiteral("« %1 » de %2 n'est pas une liste de retours par choix")
                          .arg(kChoiceFeedbackKey, where);
            return false;
        }
        const QJsonObject byChoice = choices.toObject();
        for (auto it = byChoice.begin(); it != byChoice.end(); ++it) {
            // Bounds j before it indexes choiceFeedback. The limit is the largest number of
            // choices any question may have; the question's own count is not known here and is
            // compared in extrasMismatches.
            const int j = slotOf(it.key(), QuestionEntry::kMaxChoices);
            if (j == 0) {
                problem = QStringLiteral(
                              "%1 a un retour pour le choix « %2 », qui ne peut pas "
                              "exister (un choix va de 1 à %3)")
                              .arg(where, it.key())
                              .arg(QuestionEntry::kMaxChoices);
                return false;
            }
            if (!it.value().isString() || !isShowable(it.value().toString())) {
                problem = QStringLiteral("le retour du choix %1 de %2 n'est pas un texte")
                              .arg(j)
                              .arg(where);
                return false;
            }
            into.choiceFeedback[j] = it.value().toString();
        }
    }
    // Only unknown keys go to otherKeys. A known one kept there would come back at the next save
    // after its text had been emptied, since serializeExtras writes no key for an empty text.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key() != kNameKey && it.key() != kSkillKey && it.key() != kFeedbackKey &&
            it.key() != kChoiceFeedbackKey)
            into.otherKeys.insert(it.key(), it.value());
    return true;
}

// Only JSON true and false pass: 1, "true" and null are refused. A missing key leaves the flag
// unchanged.
bool readFlag(const QJsonObject& object, const QString& key, bool& into, QString& problem) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined()) return true;
    if (!value.isBool()) {
        problem = QStringLiteral("« %1 » ne vaut ni true ni false").arg(key);
        return false;
    }
    into = value.toBool();
    return true;
}

}  // namespace

ExtrasRead parseExtras(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    if (bytes.size() > kMaxExtrasBytes) return tooLarge();
    // Checked before the reader, which would take a wrong byte for a replacement character.
    if (!QByteArrayView(bytes).isValidUtf8())
        return damaged(QStringLiteral("il n'est pas écrit en UTF-8"));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return damaged(QStringLiteral("il n'est pas un fichier JSON lisible"));
    const QJsonObject root = document.object();
    // A missing or non-string format reads as an empty string, so it is refused like a wrong one.
    if (root.value(kFormatKey).toString() != kFormat)
        return damaged(
            QStringLiteral("il ne dit pas être un complément d'exercice « %1 »").arg(kFormat));
    const QJsonValue version = root.value(kVersionKey);
    // Compared as a double: a version too large for any integer type is still a later one.
    const double number = version.toDouble();
    // The string "1", 0 and 1.5 are refused (floor gives 1, not 1.5), while 2.0 counts as the
    // integer 2.
    if (!version.isDouble() || !(number >= 1) || number != std::floor(number))
        return damaged(QStringLiteral("sa version n'est pas un nombre entier"));
    // Decided before any other key is looked at, so a later layout is reported as Newer and not as
    // Damaged.
    if (number > ExerciseExtras::kVersion) {
        ExtrasRead newer;
        newer.kind = ExtrasRead::Kind::Newer;
        newer.problem = QStringLiteral(
                            "il a été écrit par une version plus récente du programme (version "
                            "%1 ; celle-ci lit la version %2) : il est laissé tel quel")
                            .arg(QString::number(number, 'f', 0))
                            .arg(ExerciseExtras::kVersion);
        return newer;
    }

    ExtrasRead read;
    read.kind = ExtrasRead::Kind::Read;
    ExerciseExtras& extras = read.extras;
    QString problem;
    // The || stops at the first failure, so problem holds the reason for that one.
    if (!readFlag(root, kShuffleKey, extras.shuffleChoices, problem) ||
        !readFlag(root, kDraftKey, extras.draft, problem))
        return damaged(problem);
    const QJsonValue questions = root.value(kQuestionsKey);
    if (!questions.isUndefined()) {
        if (!questions.isObject())
            return damaged(QStringLiteral("« questions » n'est pas une liste de questions"));
        const QJsonObject byQuestion = questions.toObject();
        for (auto it = byQuestion.begin(); it != byQuestion.end(); ++it) {
            // q is within 1 to kMaxQuestions before it indexes extras.questions; whether the
            // questionnaire has that many questions is left to extrasMismatches.
            const int q = slotOf(it.key(), Questionnaire::kMaxQuestions);
            if (q == 0)
                return damaged(QStringLiteral("il parle d'une question « %1 », qui ne peut pas "
                                              "exister (une question va de 1 à %2)")
                                   .arg(it.key())
                                   .arg(Questionnaire::kMaxQuestions));
            if (!it.value().isObject())
                return damaged(QStringLiteral("%1 n'est pas décrite").arg(questionPlace(q)));
            if (!readQuestion(it.value().toObject(), q, extras.questions[q], problem))
                return damaged(problem);
        }
    }
    // The flags must stay out of otherKeys: serializeExtras writes them only when true, so a kept
    // « brouillon » would survive the draft being ended.
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != kFormatKey && it.key() != kVersionKey && it.key() != kShuffleKey &&
            it.key() != kDraftKey && it.key() != kQuestionsKey)
            extras.otherKeys.insert(it.key(), it.value());
    return read;
}

QByteArray serializeExtras(const ExerciseExtras& extras) {
    // The unknown keys go in first, so a known key inserted afterwards wins over one of the same
    // name.
    QJsonObject root = extras.otherKeys;
    root.insert(kFormatKey, kFormat);
    root.insert(kVersionKey, ExerciseExtras::kVersion);
    if (extras.shuffleChoices) root.insert(kShuffleKey, true);
    if (extras.draft) root.insert(kDraftKey, true);
    QJsonObject questions;
    for (int q = 1; q <= Questionnaire::kMaxQuestions; ++q) {
        const QuestionExtras& question = extras.questions[q];
        // Numbering may have gaps: with extras for question 3 alone, the object holds just the key
        // "3".
        if (question.isEmpty()) continue;
        QJsonObject object = question.otherKeys;
        if (!question.name.isEmpty()) object.insert(kNameKey, question.name);
        if (!question.skill.isEmpty()) object.insert(kSkillKey, question.skill);
        if (!question.feedback.isEmpty()) object.insert(kFeedbackKey, question.feedback);
        QJsonObject byChoice;
        // Slot 0 is not written, and the plain decimal key is the form slotOf accepts when the
        // file is read back.
        for (int j = 1; j <= QuestionEntry::kMaxChoices; ++j)
            if (!question.choiceFeedback[j].isEmpty())
                byChoice.insert(QString::number(j), question.choiceFeedback[j]);
        if (!byChoice.isEmpty()) object.insert(kChoiceFeedbackKey, byChoice);
        questions.insert(QString::number(q), object);
    }
    if (!questions.isEmpty()) root.insert(kQuestionsKey, questions);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QStringList extrasMismatches(const ExerciseExtras& extras, const Questionnaire& questionnaire) {
    QStringList found;
    for (int q = 1; q <= Questionnaire::kMaxQuestions; ++q) {
        const QuestionExtras& question = extras.questions[q];
        if (question.isEmpty()) continue;
        // One message covers the whole question, and the entry beyond the count is not consulted
        // for its choices. With 5 questions, extras for question 7 give a single line.
        if (q > questionnaire.questionCount) {
            found << QStringLiteral(
                         "il décrit une question %1, alors que le fichier de questions "
                         "en a %2")
                         .arg(q)
                         .arg(questionnaire.questionCount);
            continue;
        }
        const int choices = questionnaire.entries[q].choiceCount;
        // Starts just past the last real choice; a question that already has kMaxChoices choices
        // gives no turn of the loop.
        for (int j = choices + 1; j <= QuestionEntry::kMaxChoices; ++j)
            if (!question.choiceFeedback[j].isEmpty())
                found << QStringLiteral(
                             "la question %1 a un retour pour le choix %2, alors "
                             "qu'elle a %3 choix")
                             .arg(q)
                             .arg(j)
                             .arg(choices);
    }
    return found;
}

QString extrasPathFor(const QString& questionPath) {
    const qsizetype slash = questionPath.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = questionPath.lastIndexOf(QLatin1Char('.'));
    // A dot counts only after the last slash: « a.b/conte » keeps its whole path and gives «
    // a.b/conte.exercice.json ». With neither dot nor slash both are -1, and the path is again
    // kept whole. Only the last extension goes: « conte.v2.qst » gives « conte.v2.exercice.json ».
    const QString stem = dot > slash ? questionPath.left(dot) : questionPath;
    return stem + QStringLiteral(".exercice.json");
}

ExtrasRead readExtras(const QString& path) {
    const QFileInfo info(path);
    // exists() follows links and is false for one whose target is gone; the second test keeps such
    // a link from passing for a missing file. The next check refuses links and folders alike.
    if (!info.exists() && !info.isSymLink()) return {};
    if (info.isSymLink() || !info.isFile())
        return damaged(QStringLiteral("ce n'est pas un fichier ordinaire"));
    if (info.size() > kMaxExtrasBytes) return tooLarge();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return damaged(QStringLiteral("il ne peut pas être lu (%1)").arg(file.errorString()));
    // One byte over the limit is enough for parseExtras to see that a file which grew after the
    // size check is too large, without loading all of it.
    const QByteArray bytes = file.read(kMaxExtrasBytes + 1);
    // Must come before parseExtras, which takes empty bytes for Absent: here the file exists, so
    // it is reported.
    if (bytes.isEmpty()) return damaged(QStringLiteral("il est vide"));
    return parseExtras(bytes);
}

}  // namespace olmaro
