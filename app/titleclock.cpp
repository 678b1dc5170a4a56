#include "app/titleclock.h"

#include "canvas/printitem.h"
#include "state/clock.h"
#include "state/context.h"
#include "state/quizstate.h"
#include "state/window.h"

namespace olmaro {

QString clockCaption(const QuizState& state, int now) {
    // Counted forward across midnight, so a run started before midnight never shows a negative
    // time.
    const qint64 elapsed = elapsedSeconds(state.startTime, now);
    return QStringLiteral("Olmaro: ") + state.textFileName + QStringLiteral("       ") +
           ElapsedText(elapsed) + QStringLiteral(" s") + QStringLiteral("          Utilisateur: ") +
           state.userName;
}

void Timer1_Timer(Context& context) {
    context.window.setWindowCaption(
        clockCaption(context.state, secondsSinceMidnight(context.clock.now())));
}

}  // namespace olmaro
