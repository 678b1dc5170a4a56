/*
 * Works out what a save should do as a tree of SavePlan values, without writing a file or showing
 * a window itself. refuseSave settles the cases that need no look at the disk; planSave then takes
 * the result of that look and either refuses, asks or goes on to planEncoding. There the text gets
 * its file line ends, is encoded, and becomes a write, a question or a refusal. The steps behind a
 * question's buttons are built before it is asked, so following the choices needs no further
 * encoding.
 */
#include "library/saveplan.h"

#include "files/sharedfiles.h"
#include "files/textcodec.h"
#include "library/lookalike.h"
#include "library/ondisk.h"
#include "library/paths.h"
#include "state/window.h"

namespace olmaro {

namespace {

const QString kSavingTitle = QStringLiteral("Olmaro: sauvegarde");

SavePlan refusal(const QString& message, const QString& title = kSavingTitle) {
    SavePlan plan;
    plan.kind = SavePlan::Kind::Refuse;
    plan.title = title;
    plan.message = message;
    return plan;
}

// The kind and the title are those of any other refusal: only the empty message tells a cancelled
// save apart.
SavePlan cancelled() {
    return refusal(QString());
}

// encoded must be a successful encoding, as only its bytes are taken. text keeps the line ends it
// had in the text box while the bytes hold the file's: "a\rb" goes with the bytes of "a\r\nb\r\n".
SavePlan writing(const QString& text, const EncodedText& encoded, TextEncoding encoding,
                 bool lookAlikesReplaced) {
    SavePlan plan;
    plan.kind = SavePlan::Kind::Write;
    plan.write = {text, encoded.bytes, encoding, lookAlikesReplaced};
    return plan;
}

// The last choice must be the one that cancels, because SavePlan::after falls back on it.
// defaultChoice is an index into choices.
SavePlan asking(const QString& question, std::vector<SavePlan::Choice> choices,
                int defaultChoice = 0) {
    SavePlan plan;
    plan.kind = SavePlan::Kind::Ask;
    plan.title = kSavingTitle;
    plan.message = question;
    plan.choices = std::move(choices);
    plan.defaultChoice = defaultChoice;
    return plan;
}

// encoded must be a failed encoding, which carries the character and its line. All values go into
// one arg call, so a "%2" in a file name is not taken for a place to fill.
QString badCharacterText(const QString& path, const EncodedText& encoded, TextEncoding encoding) {
    return QStringLiteral(
               "Le fichier %1 n'a pas été sauvé : le caractère %2, à la ligne %3, ne "
               "peut pas être écrit dans ce fichier, qui est en %4.")
        .arg(path, describeCharacter(encoded.badCharacter), QString::number(encoded.badLine),
             encodingName(encoding));
}

// A text its encoding cannot hold may be written in UTF-8 instead, which the program reads as
// well, or with the look-alikes of a word processor replaced when that is enough.
SavePlan offerOtherEncoding(const QString& path, const QString& edited, const EncodedText& encoded,
                            const QString& replaced, const EncodedText& replacedEncoded,
                            TextEncoding encoding) {
    // The labels are shared by the buttons and the explanation, which quotes them.
    const QString toUtf8 = QStringLiteral("Sauver en UTF-8");
    const QString toReplace = QStringLiteral("Remplacer et sauver");
    const QString offer = replacedEncoded.ok
                              ? QStringLiteral(
                                    "\r\rCe caractère vient sans doute d'un traitement de "
                                    "texte. « %1 » met à sa place, et à celle des autres de "
                                    "ce genre (espaces fines, guillemets et tirets "
                                    "typographiques), leur équivalent en %2 ; « %3 » garde "
                                    "tous les caractères, et le programme lit aussi les "
                                    "fichiers en UTF-8.")
                                    .arg(toReplace, encodingName(encoding), toUtf8)
                              : QStringLiteral(
                                    "\r\r« %1 » garde tous les caractères, et le programme "
                                    "lit aussi les fichiers en UTF-8. Sinon, remplacez ce "
                                    "caractère ou supprimez-le, puis sauvez de nouveau.")
                                    .arg(toUtf8);
    std::vector<SavePlan::Choice> choices;
    // Offered only when the replaced text encodes whole. It then comes first and is the default,
    // with three buttons in all; otherwise there are two and UTF-8 is the default.
    if (replacedEncoded.ok)
        choices.push_back({toReplace, writing(replaced, replacedEncoded, encoding, true)});
    // Starts again from edited, not from the replaced text, so the look-alikes stay as typed. The
    // file changes encoding, and the plan says so for the caller.
    choices.push_back(
        {toUtf8, writing(edited, encodeText(withFileLineEnds(edited), TextEncoding::Utf8),
                         TextEncoding::Utf8, false)});
    choices.push_back({QStringLiteral("Annuler"), cancelled()});
    return asking(badCharacterText(path, encoded, encoding) + offer, std::move(choices));
}

// The bytes of the text, in the file's encoding when it can hold the text.
SavePlan planEncoding(const OpenedFile& opened, const QString& shown) {
    // Unchanged since it was shown: the text as read is written, so that what the text box
    // cannot hold as it is (U+2029, U+FDD0, U+FDD1) comes back byte for byte.
    const QString edited = shown == opened.shownText ? opened.text : shown;
    const TextEncoding encoding = opened.encoding;
    // The line ends are put in before encoding, so the bytes are final: each line ends in CR LF,
    // the last one included, and an empty text stays empty.
    const EncodedText encoded = encodeText(withFileLineEnds(edited), encoding);
    if (encoded.ok) return writing(edited, encoded, encoding, false);

    // What word processors put in: typographic spaces, quotes and dashes have their
    // Windows-1252 forms. A question file takes those at once; it stays in Windows-1252.
    const QString replaced = replaceLookAlikes(edited);
    // Same encoding as before: the replacement has to make the text fit the file, not the other
    // way round.
    const EncodedText replacedEncoded = encodeText(withFileLineEnds(replaced), encoding);
    if (!isQuestionFilePath(opened.path))
        return offerOtherEncoding(opened.path, edited, encoded, replaced, replacedEncoded,
                                  encoding);
    if (replacedEncoded.ok) return writing(replaced, replacedEncoded, encoding, true);
    // Names the character that is left after the replacement, not the first one found: if a thin
    // space could be replaced but a Greek letter could not, the teacher is told of the Greek
    // letter. The full stop is cut off and put back with the advice.
    return refusal(badCharacterText(opened.path, replacedEncoded, encoding).chopped(1) +
                   QStringLiteral(". Remplacez-le ou supprimez-le, puis sauvez de nouveau."));
}

}  // namespace

// In the order of choices, so the index of the pressed button can be given to after.
QStringList SavePlan::buttons() const {
    QStringList names;
    for (const Choice& choice : choices) names.append(choice.button);
    return names;
}

// Only for a plan that has choices: back() on an empty list is undefined. A negative index, such
// as -1 for a closed box, leads to the last choice. The reference points into this plan and lasts
// no longer than it does.
const SavePlan& SavePlan::after(int chosen) const {
    if (chosen < 0 || chosen >= int(choices.size())) return choices.back().next;
    return choices[std::size_t(chosen)].next;
}

// The order of the tests decides the message: a pupil is told about the rights even when no file
// is open. The text count is compared last, once a file is known to be open.
std::optional<SavePlan> refuseSave(bool teacherSignedIn, const OpenedFile& opened,
                                   quint64 textSetCount) {
    if (!teacherSignedIn)
        return refusal(
            QStringLiteral("Sauver est une procédure interdite aux élèves. Demande le Régent"),
            kApplicationTitle);
    if (opened.path.isEmpty())
        return refusal(
            QStringLiteral("Aucun fichier n'est ouvert : rien n'a été sauvé. Ouvrez "
                           "d'abord un fichier d'un double clic dans la liste des "
                           "fichiers, puis sauvez-le."));
    // Text1 was given something else since (the manual, the sign-in's texts): that is not the
    // file's text, and must never be written over it.
    if (textSetCount != opened.textSetCount)
        return refusal(
            QStringLiteral("Le texte affiché n'est pas celui d'un fichier ouvert "
                           "(c'est le manuel ou un message du programme) : rien "
                           "n'a été sauvé. Pour modifier un fichier, ouvrez-le "
                           "d'un double clic dans la liste des fichiers, puis "
                           "sauvez-le."));
    return std::nullopt;
}

SavePlan planSave(const OpenedFile& opened, const QString& shown,
                  const std::optional<DiskCheck>& disk, int limitMs) {
    const QString& path = opened.path;
    // No answer in time is not taken as an unchanged file: overwriting blindly could destroy
    // someone else's work.
    if (!disk)
        return refusal(QStringLiteral("Le fichier %1 n'a pas pu être sauvé : %2. Le fichier "
                                      "sur le disque est resté tel qu'il était, et le texte "
                                      "modifié est toujours dans la fenêtre.")
                           .arg(path, serverSilentReason(std::chrono::milliseconds(limitMs))));
    switch (disk->kind) {
        // checkOnDisk also answers Same when it cannot look at the file for a reason other than
        // its absence; the write itself then reports the error.
        case DiskCheck::Kind::Same:
            break;
        // No question here: with the stick or share gone, the path may lead to the bare mount
        // point, and a save would put the file on the wrong disk.
        case DiskCheck::Kind::FolderMoved:
            return refusal(QStringLiteral("Le fichier %1 n'a pas été sauvé : son dossier n'est "
                                          "plus sur le disque, la clé USB ou le partage d'où "
                                          "le fichier a été ouvert (il a sans doute été retiré "
                                          "ou déconnecté). Rien n'a été écrit. Rebranchez-le, "
                                          "puis sauvez de nouveau.")
                               .arg(path));
        // The default is index 1, « Annuler », so that a hasty Enter does not overwrite the other
        // version. « Remplacer » may lead to a second question or a refusal, when the encoding
        // cannot hold the text.
        case DiskCheck::Kind::Changed:
            return asking(changedOnDiskQuestion(path),
                          {{QStringLiteral("Remplacer"), planEncoding(opened, shown)},
                           {QStringLiteral("Annuler"), cancelled()}},
                          1);
        // Also defaults to « Annuler »: saving would bring back a file that someone may have
        // deleted on purpose.
        case DiskCheck::Kind::Removed:
            return asking(removedFromDiskQuestion(path),
                          {{QStringLiteral("Enregistrer"), planEncoding(opened, shown)},
                           {QStringLiteral("Annuler"), cancelled()}},
                          1);
    }
    return planEncoding(opened, shown);
}

}  // namespace olmaro
