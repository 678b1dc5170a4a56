#pragma once

#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "files/filetypes.h"
#include "files/textfile.h"
#include "state/quizstate.h"

// Saving Text1 over the file it was opened from, decided from values alone: what the handler
// then asks the window and writes.
namespace olmaro {

// What a save writes: the text as the file will hold it, its bytes and their encoding.
struct SaveWrite {
    QString text;
    QByteArray bytes;
    TextEncoding encoding = TextEncoding::Windows1252;
    bool lookAlikesReplaced = false;  // the text differs from Text1's: Text1 is given it
};

// One step of a save: refuse (say why, write nothing; no reason: the teacher chose Annuler),
// ask (the teacher chooses a button, which leads to the next step), or write.
struct SavePlan {
    enum class Kind { Refuse, Ask, Write };
    struct Choice;

    Kind kind = Kind::Refuse;
    QString title;                // of the message or the question
    QString message;              // Refuse: why; Ask: the question
    std::vector<Choice> choices;  // Ask: Escape and the close box take the last, « Annuler »
    int defaultChoice = 0;
    SaveWrite write;  // Write

    // The buttons of a question.
    QStringList buttons() const;
    // The step a button leads to; a button out of range is the last one.
    const SavePlan& after(int chosen) const;
};

struct SavePlan::Choice {
    QString button;
    SavePlan next;
};

// Why Text1 cannot be saved at all, before the disk is looked at; nothing when it may. The
// rights come from the sign-in; Text1 must still show the opened file (textSetCount is Text1's
// count now).
std::optional<SavePlan> refuseSave(bool teacherSignedIn, const OpenedFile& opened,
                                   quint64 textSetCount);

// Saving shown (Text1's text) over opened's file, once the file on disk was compared with what
// was read (disk: nothing when the server did not answer within limitMs).
SavePlan planSave(const OpenedFile& opened, const QString& shown,
                  const std::optional<DiskCheck>& disk, int limitMs);

}  // namespace olmaro
