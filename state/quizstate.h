#pragma once

#include <array>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include "files/filetypes.h"

namespace olmaro {

// One question as read from a question file.
struct QuestionEntry {
    static constexpr int kMaxChoices = 10;
    QString questionText;
    int choiceCount = 0;
    std::array<QString, kMaxChoices + 1> choiceText;  // slot 0 unused
    int correctChoice = 0;
};

// The loaded questions. A load overwrites only the slots it reads.
struct Questionnaire {
    static constexpr int kMaxQuestions = 20;
    int questionCount = 0;
    std::array<QuestionEntry, kMaxQuestions + 1> entries;  // entry 0 unused
};

// The order the choices of one question are shown in (quiz/order.h draws it). The pupil sees and
// types the numbers of the order shown; judging, the follow-up, the record and the class results
// keep the question file's numbers. shown[k] is the file's number of the choice shown as number k
// (slot 0 unused); the slots past the question's choices are 0, and all are 0 for a question not
// asked yet.
struct ChoiceOrder {
    std::array<int, QuestionEntry::kMaxChoices + 1> shown{};

    // The order of the file: choice k shown as k.
    static ChoiceOrder inFileOrder(int choiceCount);
    // The file's number of the choice shown as number k, or 0 for a number not shown.
    int fileChoice(int shownNumber) const;
    // « 3 1 4 2 »: the file's numbers in the order shown, for the record.
    QString asText() const;
    // Whether some choice is shown under another number than its own.
    bool isShuffled() const;
};

// What one question carries besides its question file entry (library/extras.h reads and writes
// it, beside the question file).
struct QuestionExtras {
    QString name;      // the name a bank gave it (« ::Le castor 1:: »)
    QString skill;     // one of the library's skill names, or empty
    QString feedback;  // shown after the verdict, whatever the choice
    std::array<QString, QuestionEntry::kMaxChoices + 1> choiceFeedback;  // slot 0 unused
    QJsonObject otherKeys;  // keys this version does not know, kept for the next save

    bool isEmpty() const;
};

// What an exercise's side file says: a feedback for each choice and for the question, a skill,
// the question's name from a bank, whether the choices come in a new order for each pupil, and
// whether the exercise is still a draft.
struct ExerciseExtras {
    // The version this program writes; a file of a later one is read for nothing and never
    // written over.
    static constexpr int kVersion = 1;

    bool shuffleChoices = false;  // a new order of the choices for each pupil
    bool draft = false;           // not offered to pupils until the teacher publishes it
    std::array<QuestionExtras, Questionnaire::kMaxQuestions + 1> questions;  // slot 0 unused
    // Keys this version does not know, kept as they were so that a save loses nothing.
    QJsonObject otherKeys;

    bool isEmpty() const;
};

// The file whose text the last opening gave to Text1, so that saving writes that text back to
// that file only, and only while Text1 still holds it.
struct OpenedFile {
    QString path;  // empty until a file is opened
    TextEncoding encoding = TextEncoding::Windows1252;
    QString text;              // its text as read, or as last saved
    QString shownText;         // what Text1 gave back for that text, to tell an unchanged one
    quint64 textSetCount = 0;  // Window::textSetCount() once Text1 was given the text
    FileStamp stamp;
};

// Wrong teacher passwords typed in a row, and when the next try may be made.
struct PasswordAttempts {
    int wrongInARow = 0;
    QDateTime nextTry;  // null: at once
};

// An answer as typed into the answer box, valid or not, for the class journal.
struct AnswerTyped {
    int question = 0;
    QString typed;
    QChar verdict;  // 'V', 'F' or '?'
    int time = 0;   // seconds since midnight
};

// Everything the program remembers between two events.
struct QuizState {
    QString userName;
    int editMode = 0;              // 1 after the teacher chose to browse and edit
    bool teacherSignedIn = false;  // set only by the sign-in, after the password was checked
    QString textFileName;          // name (without folder) of the file selected in File1
    QString textPath;              // full path of the last opened file
    QString questionPath;          // its question file
    QString textContent;           // whole content of the last opened file
    TextEncoding textEncoding = TextEncoding::Windows1252;
    Questionnaire questionnaire;
    int questionNo = 0;  // the question to ask next
    QString followUp;    // one letter per judged answer: V, F or ?
    QString verdict;     // last judged answer, not yet in followUp
    int correctCount = 0;
    std::optional<int> successPercent;
    int startTime = 0;  // seconds since midnight when the exercise was opened
    int endTime = 0;    // when the last question got a valid answer
    // What pupils could not open, in the teacher's words (with the file and the line), told at
    // the teacher's next sign-in: a pupil is only told, in a child's words, to say so.
    QStringList problemsForTeacher;
    bool trial = false;     // the teacher tries questions being edited: nothing is printed
    bool finished = false;  // the run reached its end screen
    OpenedFile openedFile;
    PasswordAttempts passwordAttempts;
    // What was typed for each question's valid answer (slot 0 unused), for the class journal.
    std::array<QString, Questionnaire::kMaxQuestions + 1> answers;
    // The open exercise's side file; empty when it has none or it cannot be used.
    ExerciseExtras extras;
    // When the exercise was opened, its local date and time counted in seconds as if from
    // 1970-01-01 00:00: with the pupil, the text and the question, it draws the choices' order.
    qint64 openedAt = 0;
    // The order each question's choices were shown in (slot 0 unused).
    std::array<ChoiceOrder, Questionnaire::kMaxQuestions + 1> choiceOrders;
    // The feedback under the verdict on the canvas, for read-aloud; empty once the next question
    // is asked.
    QString feedbackShown;
    // Every answer typed since the exercise was opened, and when its first question was asked
    // (-1: not yet), for the class journal's answer sheet and reading time.
    QList<AnswerTyped> typedAnswers;
    int firstQuestionTime = -1;
};

}  // namespace olmaro
