/*
 * Converts questions between the editor's list, the questionnaire and side file structures, and
 * the bytes of a question file. Reading goes from bytes to text to parsed questionnaire to list,
 * after which takeExtras can add what the side file holds. Writing splits the same list again:
 * questionFileBytes checks and encodes the questions, and extrasOf gathers the rest. The
 * structures count questions and choices from 1 while the lists count from 0, so most loops here
 * shift by one.
 */
#include "workshop/questions.h"

#include <QList>

#include "files/textfile.h"
#include "library/lookalike.h"
#include "library/questionfile.h"

namespace olmaro {

Questions questionsOf(const Questionnaire& questionnaire) {
    Questions questions;
    // Bounded by the array as well as by the stated count, so a count that is too large cannot
    // read past the entries.
    for (int q = 1; q <= questionnaire.questionCount && q <= Questionnaire::kMaxQuestions; ++q) {
        const QuestionEntry& entry = questionnaire.entries[q];
        Question question;
        question.text = entry.questionText;
        for (int j = 1; j <= entry.choiceCount && j <= QuestionEntry::kMaxChoices; ++j)
            question.choices.append(entry.choiceText[j]);
        // Copied without a shift: it stays counted from 1, so a right choice of 2 means
        // choices[1].
        question.right = entry.correctChoice;
        questions.append(question);
    }
    return questions;
}

// Matches by position alone: the question at index 0 takes entry 1. The list must therefore be in
// the side file's order when this is called.
void takeExtras(Questions& questions, const ExerciseExtras& extras) {
    for (qsizetype i = 0; i < questions.size() && i < Questionnaire::kMaxQuestions; ++i) {
        Question& question = questions[i];
        const QuestionExtras& from = extras.questions[i + 1];
        question.name = from.name;
        question.skill = from.skill;
        question.feedback = from.feedback;
        question.otherKeys = from.otherKeys;
        question.choiceFeedback.clear();
        // As long as the last feedback, even past the question's choices: a save keeps it.
        int last = 0;
        // With feedback for choices 1 and 3 only, last ends at 3 and the list gets three texts,
        // the middle one empty, so each keeps its place. With none, the list stays empty.
        for (int j = 1; j <= QuestionEntry::kMaxChoices; ++j)
            if (!from.choiceFeedback[j].isEmpty()) last = j;
        for (int j = 1; j <= last; ++j) question.choiceFeedback.append(from.choiceFeedback[j]);
    }
}

// The reverse of takeExtras. Nothing of base's own questions is carried over, so a question
// removed from the list leaves no feedback behind.
ExerciseExtras extrasOf(const Questions& questions, const ExerciseExtras& base) {
    ExerciseExtras extras;
    extras.shuffleChoices = base.shuffleChoices;
    extras.draft = base.draft;
    extras.otherKeys = base.otherKeys;
    for (qsizetype i = 0; i < questions.size() && i < Questionnaire::kMaxQuestions; ++i) {
        const Question& question = questions[i];
        QuestionExtras& into = extras.questions[i + 1];
        into.name = question.name;
        into.skill = question.skill;
        into.feedback = question.feedback;
        into.otherKeys = question.otherKeys;
        for (qsizetype j = 0; j < question.choiceFeedback.size() && j < QuestionEntry::kMaxChoices;
             ++j)
            into.choiceFeedback[j + 1] = question.choiceFeedback[j];
    }
    return extras;
}

namespace {

QuestionFileBytes refusal(int line, const QString& message) {
    QuestionFileBytes result;
    result.line = line;
    result.reason = message;
    return result;
}

bool holdsLineEnd(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

}  // namespace

// Stops at the first problem and returns no bytes, so a caller cannot save part of a list.
QuestionFileBytes questionFileBytes(const Questions& questions) {
    if (questions.size() > Questionnaire::kMaxQuestions)
        return refusal(1, QStringLiteral("Un fichier de questions contient au plus %1 questions ; "
                                         "celui-ci en aurait %2.")
                              .arg(Questionnaire::kMaxQuestions)
                              .arg(questions.size()));

    QString text = QString::number(questions.size()) + QLatin1String("\r\n");
    // The question each line of the file belongs to, to name it in a message.
    QList<int> questionOfLine = {0, 0};
    for (qsizetype i = 0; i < questions.size(); ++i) {
        const Question& question = questions[i];
        const int number = int(i + 1);
        const int line = int(questionOfLine.size());
        const qsizetype choices = question.choices.size();
        if (choices < 1 || choices > QuestionEntry::kMaxChoices)
            return refusal(line, QStringLiteral("La question %1 a %2 choix ; il en faut de 1 à %3.")
                                     .arg(number)
                                     .arg(choices)
                                     .arg(QuestionEntry::kMaxChoices));
        // Also catches the 0 of a question whose right choice is not chosen yet.
        if (question.right < 1 || question.right > choices)
            return refusal(
                line,
                QStringLiteral("La question %1 n'a pas de bonne réponse choisie.").arg(number));
        // The format is read by line position, so one extra line end would shift everything after
        // it.
        if (holdsLineEnd(question.text))
            return refusal(line, QStringLiteral("Le texte de la question %1 tient sur plusieurs "
                                                "lignes ; il doit tenir sur une seule.")
                                     .arg(number));
        for (qsizetype j = 0; j < choices; ++j)
            if (holdsLineEnd(question.choices[j]))
                return refusal(line, QStringLiteral("Le choix %1 de la question %2 tient sur "
                                                    "plusieurs lignes ; il doit tenir sur une "
                                                    "seule.")
                                         .arg(j + 1)
                                         .arg(number));

        text += question.text + QLatin1String("\r\n");
        text += QString::number(choices) + QLatin1String("\r\n");
        for (const QString& choice : question.choices) text += choice + QLatin1String("\r\n");
        text += QString::number(question.right) + QLatin1String("\r\n");
        // Beside the choices, three lines: the text, the number of choices and the right one.
        for (qsizetype n = 0; n < choices + 3; ++n) questionOfLine.append(number);
    }

    // Replacing look-alikes neither adds nor removes a line end, so the encoder's line number
    // still fits questionOfLine.
    const EncodedText encoded = encodeText(replaceLookAlikes(text), TextEncoding::Windows1252);
    if (!encoded.ok) {
        const int line = encoded.badLine;
        const int number = line < questionOfLine.size() ? questionOfLine[line] : 0;
        return refusal(line, QStringLiteral("La question %1 contient le caractère %2, qu'un "
                                            "fichier de questions ne peut pas contenir (ligne %3 "
                                            "du fichier).")
                                 .arg(number)
                                 .arg(describeCharacter(encoded.badCharacter))
                                 .arg(line));
    }
    QuestionFileBytes result;
    result.ok = true;
    result.bytes = encoded.bytes;
    return result;
}

QuestionsRead readQuestionsForEditing(const QByteArray& bytes, const QString& path) {
    return questionsFromText(decodeText(bytes).text, path);
}

QuestionsRead questionsFromText(const QString& text, const QString& path) {
    QuestionsRead result;
    const QString trimmed = text.trimmed();
    // Settled before the parser is called. The trimmed copy serves this test only; the parser gets
    // the text as it came, so leading blank lines still count in its line numbers.
    if (trimmed.isEmpty() || trimmed == QLatin1String("0")) {
        result.ok = true;
        return result;
    }
    const QuestionFileResult read = parseQuestionnaire(text, path);
    if (!read.ok) {
        // Only the reason and the line are passed on; the list stays empty.
        result.reason = read.reason;
        result.line = read.line;
        return result;
    }
    result.ok = true;
    result.questions = questionsOf(read.questionnaire);
    result.extraFrom = read.extraFrom;
    result.extraTo = read.extraTo;
    return result;
}

}  // namespace olmaro
