/*
 * Holds the French wording that screen readers get for the program's controls and menu items, and
 * puts it on a window. labelForScreenReaders walks the widgets and actions below the window and
 * looks up their object names through accessibleLabel, which reads one constant table; an empty
 * part of a label leaves what the control already had. Only what exists at the moment of the call
 * is reached, so the controls must be built and have their object names first.
 * windowNameWithoutClock stands apart and works on the caption's text alone.
 */
#include "access/labels.h"

#include <QAction>
#include <QHash>
#include <QRegularExpression>
#include <QWidget>

namespace olmaro {

namespace {

// A key must equal the objectName() letter for letter, case and accents included: "Aide" is a key
// of its own here, while the entry "help" is the one spoken as « Aide ». The keyboard keys in the
// descriptions (F1, F5, F7 and so on) are plain text, so a shortcut changed elsewhere must be
// changed here by hand.
const QHash<QString, AccessibleLabel>& labels() {
    // Buttons and menu items are named by their own captions, which screen readers read anyway.
    static const QHash<QString, AccessibleLabel> table = {
        {QStringLiteral("canvas"),
         {QStringLiteral("Tableau"),
          QStringLiteral("Ce que le programme écrit : les questions, les réponses et les "
                         "résultats")}},
        {QStringLiteral("Text1"),
         {QStringLiteral("Texte"),
          QStringLiteral("Le texte à lire. La touche F5 le lit à voix haute.")}},
        {QStringLiteral("File1"),
         {QStringLiteral("Fichiers"),
          QStringLiteral("Les textes du dossier : un double clic ouvre un texte.")}},
        {QStringLiteral("Dir1"),
         {QStringLiteral("Dossiers"),
          QStringLiteral("Les dossiers : un double clic ou Entrée ouvre un dossier.")}},
        {QStringLiteral("Drive1"),
         {QStringLiteral("Lieux"), QStringLiteral("Les lieux où chercher des dossiers.")}},
        {QStringLiteral("Question"),
         {QString(), QStringLiteral("Pose la question suivante sur le texte.")}},
        {QStringLiteral("fin"),
         {QString(), QStringLiteral("Termine le questionnaire et montre les résultats.")}},
        {QStringLiteral("Picture1"),
         {QStringLiteral("visage souriant"), QStringLiteral("La réponse est juste.")}},
        {QStringLiteral("Picture2"),
         {QStringLiteral("visage triste"), QStringLiteral("La réponse est fausse.")}},
        {QStringLiteral("file"),
         {QStringLiteral("Fichier"),
          QStringLiteral("Ouvrir, parcourir, sauver, lire à voix haute, quitter.")}},
        {QStringLiteral("imprimer"),
         {QStringLiteral("Imprimer"), QStringLiteral("Imprimer les résultats.")}},
        {QStringLiteral("help"),
         {QStringLiteral("Aide"), QStringLiteral("L'aide, le manuel et la version du programme.")}},
        {QStringLiteral("open"),
         {QString(), QStringLiteral("Un autre élève se présente (touche F1).")}},
        {QStringLiteral("edite"),
         {QString(), QStringLiteral("Parcourir les dossiers et ouvrir un fichier à modifier.")}},
        {QStringLiteral("save"), {QString(), QStringLiteral("Enregistrer le fichier modifié.")}},
        {QStringLiteral("resultatsClasse"),
         {QString(),
          QStringLiteral("Les séances des élèves gardées dans le dossier des résultats : "
                         "tableaux, export, suppression (pour l'enseignant).")}},
        {QStringLiteral("nouvelExercice"),
         {QString(), QStringLiteral("Créer un texte et ses questions (pour l'enseignant).")}},
        {QStringLiteral("questionsTexte"),
         {QString(),
          QStringLiteral("Modifier les questions du texte ouvert (pour l'enseignant).")}},
        {QStringLiteral("verifier"),
         {QString(), QStringLiteral("Chercher les erreurs dans les textes et les questions de la "
                                    "bibliothèque (pour l'enseignant).")}},
        {QStringLiteral("publier"),
         {QString(), QStringLiteral("Proposer aux élèves l'exercice choisi, qui était un "
                                    "brouillon (pour l'enseignant).")}},
        {QStringLiteral("renommer"),
         {QString(), QStringLiteral("Changer le titre de l'exercice choisi : son texte, ses "
                                    "questions et son complément changent de nom ensemble (pour "
                                    "l'enseignant).")}},
        {QStringLiteral("quit"), {QString(), QStringLiteral("Fermer le programme (touche F12).")}},
        {QStringLiteral("imprésultats"),
         {QString(), QStringLiteral("Imprimer les résultats du questionnaire.")}},
        {QStringLiteral("Aide"), {QString(), QStringLiteral("Comment se servir du programme.")}},
        {QStringLiteral("resolution"),
         {QString(), QStringLiteral("La taille de l'écran qu'il faut.")}},
        {QStringLiteral("Manuel"), {QString(), QStringLiteral("Le manuel du programme.")}},
        {QStringLiteral("vers"), {QString(), QStringLiteral("La version du programme.")}},
        {QStringLiteral("contraste"),
         {QString(),
          QStringLiteral("Des couleurs plus claires sur le tableau, plus faciles à lire, "
                         "jusqu'à la fin du programme (touche F7).")}},
        {QStringLiteral("agrandir"),
         {QString(), QStringLiteral("Tout agrandir dans la fenêtre, jusqu'à la fin du programme "
                                    "(touches Ctrl et +).")}},
        {QStringLiteral("reduire"),
         {QString(), QStringLiteral("Tout rapetisser dans la fenêtre, jusqu'à la fin du "
                                    "programme (touches Ctrl et -).")}},
        {QStringLiteral("lire"),
         {QString(),
          QStringLiteral("Lit le texte choisi, ou le texte à partir du curseur ; pendant une "
                         "question, lit la question et ses réponses (touche F5).")}},
    };
    return table;
}

}  // namespace

// Takes out a time with any number of minute digits, exactly two second digits, a space and a lone
// "s": "Texte 00:42 s Aide" becomes "Texte Aide", while "00:42 secondes" stays, because "s" must
// end the word.
QString windowNameWithoutClock(const QString& caption) {
    static const QRegularExpression clock(QStringLiteral("\\b\\d+:\\d\\d s\\b"));
    // The copy is needed because remove() works in place. simplified() then closes the gap the
    // clock left, and also shortens other runs of blanks in the caption.
    return QString(caption).remove(clock).simplified();
}

// An unknown name gives a label with both strings empty, not an error, so callers test the parts
// with isEmpty(); the menu item factory relies on this to leave unlabelled actions alone.
AccessibleLabel accessibleLabel(const QString& objectName) {
    return labels().value(objectName);
}

// Can be called again on the same window: the same texts are set once more, and a tool tip already
// replaced by its description is left as it is.
void labelForScreenReaders(QWidget* window) {
    // The search goes down through all levels but leaves out the window itself. Menus are widgets
    // too, so they get their label here, and their items in the second loop.
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        const AccessibleLabel label = accessibleLabel(widget->objectName());
        // Setting an empty name would wipe out one given elsewhere, so it is skipped.
        if (!label.name.isEmpty()) widget->setAccessibleName(label.name);
        if (!label.description.isEmpty()) widget->setAccessibleDescription(label.description);
    }
    // Finds actions by ownership, not by the menu that shows them: an action whose parent lies
    // outside this window is not reached.
    for (QAction* action : window->findChildren<QAction*>()) {
        const AccessibleLabel label = accessibleLabel(action->objectName());
        if (label.description.isEmpty()) continue;
        // Menu items tell their purpose through their status tip and tool tip.
        action->setStatusTip(label.description);
        action->setWhatsThis(label.description);
        // QAction makes up a tool tip from its caption when none was set, so "&Quitter" answers
        // "Quitter". A tool tip equal to the caption without its "&" therefore counts as unset and
        // gives way to the description; a different one is kept. text() returns a copy, so the
        // action's caption keeps its access key.
        if (action->toolTip() == action->text().remove(QLatin1Char('&')) ||
            action->toolTip().isEmpty())
            action->setToolTip(label.description);
    }
}

}  // namespace olmaro
