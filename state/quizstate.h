#pragma once

#include <array>
#include <optional>

#include <QByteArray>
#include <QDateTime>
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
    // Every answer typed since the exercise was opened, and when its first question was asked
    // (-1: not yet), for the class journal's answer sheet and reading time.
    QList<AnswerTyped> typedAnswers;
    int firstQuestionTime = -1;
};

}  // namespace olmaro
