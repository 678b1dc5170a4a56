#pragma once

#include <QString>

// « Publier »: a draft is offered to pupils once the teacher publishes it.
namespace olmaro {

struct PublishDone {
    enum class Kind {
        Published,  // it was a draft; its side file now says it is not
        NotADraft,  // pupils were offered it already: nothing was written
        Refused,    // its side file cannot be read or written: reason says why
    };
    Kind kind = Kind::Refused;
    QString reason;  // for Refused, in French, to follow « … : »
};

// Publishes the exercise of the question file at questionPath: its side file, when it says the
// exercise is a draft, is written again whole without saying so. A side file that is damaged or
// of a later version is never written over.
PublishDone publishExercise(const QString& questionPath);

}  // namespace olmaro
