#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include "state/quizstate.h"

namespace olmaro::testing {

// The moment the example report is printed.
inline const QDateTime kExampleMoment(QDate(2026, 3, 2), QTime(9, 15, 30));

// The run of the example: five questions answered V, F, ?, V, ?, V, V in 3 min 25 s.
inline QuizState exampleRun() {
    QuizState state;
    state.userName = QStringLiteral("Léa");
    state.textFileName = QStringLiteral("conte.txt");
    state.questionnaire.questionCount = 5;
    state.followUp = QStringLiteral("VF?V?VV");
    state.correctCount = 4;
    state.successPercent = 80;
    state.questionNo = 6;
    state.startTime = 9 * 3600;
    state.endTime = 9 * 3600 + 3 * 60 + 25;
    return state;
}

}  // namespace olmaro::testing
