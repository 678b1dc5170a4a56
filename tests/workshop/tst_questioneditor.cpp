// The question editor driven through its widgets, offscreen: questions and choices added, moved
// and removed with its buttons and keys, the right choice set with its radio button, the faults
// shown at once and blocking the save, the bytes on disk, the text tab, the import and the trial.
#include <QtTest>
#include <QtWidgets>

#include "access/notice.h"
#include "workshop/ui/questioneditor.h"

using namespace olmaro;

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(absent)");
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Records what the editor tells; answers its questions from a script, and fails on one it
// did not expect.
struct Script {
    QStringList told;
    QStringList asked;
    QList<bool> answers;
    QList<int> choices;  // for questions with buttons of their own
    QString bank;
    QStringList reported;  // an import's summary, then each question it left out
    QString exportTo;
    QStringList exportsAsked;

    EditorDialogs dialogs() {
        EditorDialogs d;
        d.inform = [this](const QString& message) { told.append(message); };
        d.confirm = [this](const QString& question) {
            asked.append(question);
            if (answers.isEmpty()) {
                qWarning("unexpected question: %s", qPrintable(question));
                return false;
            }
            return answers.takeFirst();
        };
        d.ask = [this](const QString& question, const QStringList& buttons, int preferred) {
            asked.append(question + QStringLiteral(" [") + buttons.join(QLatin1Char('|')) +
                         QStringLiteral("] ") + QString::number(preferred));
            if (choices.isEmpty()) {
                qWarning("unexpected question: %s", qPrintable(question));
                return int(buttons.size()) - 1;
            }
            return choices.takeFirst();
        };
        d.chooseBank = [this] { return bank; };
        d.report = [this](const QString& summary, const QStringList& leftOut) {
            reported = QStringList{summary} + leftOut;
        };
        d.chooseExport = [this](const QString& format) {
            exportsAsked.append(format);
            return exportTo;
        };
        return d;
    }
};

// A question file of the given bytes in a folder of its own, and an editor on it that tells
// and asks through a script.
struct Opened {
    QTemporaryDir dir;
    QString path;
    Script script;
    QuestionEditor editor;

    Opened(const QString& name, const QByteArray& bytes)
        : path(written(dir.filePath(name), bytes)), editor(path, script.dialogs()) {}

    static QString written(const QString& path, const QByteArray& bytes) {
        write(path, bytes);
        return path;
    }

    // Loads the file and shows the editor, waiting for its window; false where either fails.
    bool loadAndShow() {
        if (!editor.load(nullptr)) {
            return false;
        }
        editor.show();
        return QTest::qWaitForWindowActive(&editor);
    }
};

void click(QuestionEditor& editor, EditorButton which) {
    QPushButton* button = editor.button(which);
    QVERIFY(button);
    QVERIFY2(button->isEnabled(), qPrintable(button->text()));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Types text as a keyboard would; a character without a key of its own (« œ », a narrow
// no-break space) comes as the text of a key event, as an input method sends it.
void type(QWidget* widget, const QString& text) {
    QVERIFY(widget);
    widget->setFocus();
    for (QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QApplication::sendEvent(widget, &release);
        }
    }
}

// Clicks the radio button of a choice where it shows, once the new rows are laid out.
void choose(QuestionEditor& editor, int index) {
    QCoreApplication::processEvents();
    QRadioButton* radio = editor.rightChoice(index);
    QVERIFY(radio);
    QVERIFY(radio->isVisible());
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(radio->height() / 2, radio->height() / 2));
}

}  // namespace

class TestQuestionEditor : public QObject {
    Q_OBJECT

private slots:
    void buildsAFileThroughItsWidgets();
    void keyboardOnly();
    void faultsBlockTheSave();
    void removingAndMoving();
    void sideFileInStep();
    void sideFileNeverWrittenOver();
    void lookAlikesAndUnwritable();
    void textTab();
    void importQuestions();
    void tryTheQuestions();
    void exportQuestions_data();
    void exportQuestions();
    void tabReachesTheRightChoices();
    void refusesAFileTooLarge();
    void closingOffersToSave_data();
    void closingASaveThatFails();
    void escapeCloses();
    void faultsAndSavesAreNotified();
    void rightChoicesAreRadioButtons();
    void fileChangedOnDisk_data();
    void fileChangedOnDisk();
    void linesAfterTheLastQuestion();
    void opensABrokenFileAsText();
    void closingOffersToSave();
};

void TestQuestionEditor::buildsAFileThroughItsWidgets() {
    Opened opened(QStringLiteral("fable.qst"), "0\r\n");  // a new exercise's question file
    auto& [dir, path, script, editor] = opened;
    QVERIFY(opened.loadAndShow());
    QCOMPARE(editor.questions().size(), 0);

    click(editor, EditorButton::AddQuestion);
    type(editor.questionText(), QStringLiteral("Qui perd son fromage ?"));
    type(editor.choiceText(0), QStringLiteral("Le renard"));
    type(editor.choiceText(1), QStringLiteral("Le corbeau"));
    click(editor, EditorButton::AddChoice);
    type(editor.choiceText(2), QStringLiteral("Le loup"));
    // "Le loup" up one place, then "Le corbeau", now last, is the right one.
    editor.choiceText(2)->setFocus();
    click(editor, EditorButton::ChoiceUp);
    QCOMPARE(editor.choiceText(1)->text(), QStringLiteral("Le loup"));
    choose(editor, 2);
    QVERIFY(editor.rightChoice(2)->isChecked());

    click(editor, EditorButton::AddQuestion);
    type(editor.questionText(), QStringLiteral("Où est perché le corbeau ?"));
    type(editor.choiceText(0), QStringLiteral("Sur un arbre"));
    type(editor.choiceText(1), QStringLiteral("Sur un toit"));
    choose(editor, 0);
    QCOMPARE(editor.faultLabel()->text(), QString());

    click(editor, EditorButton::Save);
    QCOMPARE(script.told, QStringList());
    QCOMPARE(fileBytes(path), QByteArray("2\r\nQui perd son fromage ?\r\n3\r\nLe renard\r\nLe "
                                         "loup\r\nLe corbeau\r\n3\r\nO\xF9 est perch\xE9 le "
                                         "corbeau ?\r\n2\r\nSur un arbre\r\nSur un toit\r\n1\r\n"));
    QVERIFY(!editor.modified());
    QCOMPARE(editor.questionList()->count(), 2);
    QCOMPARE(editor.questionList()->item(1)->text(),
             QStringLiteral("2. Où est perché le corbeau ?"));
}

void TestQuestionEditor::keyboardOnly() {
    Opened opened(QStringLiteral("clavier.qst"), "0\r\n");
    auto& [dir, path, script, editor] = opened;
    QVERIFY(opened.loadAndShow());

    // An access key clicks its button as the mouse would, a moment later.
    QTest::keyClick(editor.windowHandle(), Qt::Key_N, Qt::AltModifier);  // « Nouvelle question »
    QTRY_COMPARE(editor.questions().size(), 1);
    QCOMPARE(QApplication::focusWidget(), editor.questionText());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Combien font deux et deux ?"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // the first choice's radio
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // its text
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("trois"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);    // the second radio
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);  // right
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("quatre"));
    // A choice typed on its round button, one Tab too few, goes to the choice's text.
    QTest::keyClick(editor.windowHandle(), Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE(editor.questions().size(), 2);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Et trois et trois ?"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // the first radio
    QCOMPARE(QApplication::focusWidget(), editor.rightChoice(0));
    for (char c : QByteArrayLiteral("six ans"))  // each key to where the focus is then
        QTest::keyClick(QApplication::focusWidget(), c);
    QCOMPARE(QApplication::focusWidget(), editor.choiceText(0));
    QVERIFY(!editor.rightChoice(0)->isChecked());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);    // the second radio
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);  // checked, nothing typed
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("six"));
    QTest::keyClick(editor.windowHandle(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(script.told, QStringList());
    QCOMPARE(fileBytes(path), QByteArray("2\r\nCombien font deux et deux ?\r\n2\r\ntrois\r\n"
                                         "quatre\r\n2\r\nEt trois et trois ?\r\n2\r\nsix "
                                         "ans\r\nsix\r\n2\r\n"));
}

void TestQuestionEditor::faultsBlockTheSave() {
    Opened opened(QStringLiteral("vide.qst"), "1\r\nD\xE9j\xE0 l\xE0 ?\r\n1\r\noui\r\n1\r\n");
    auto& [dir, path, script, editor] = opened;
    QVERIFY(opened.loadAndShow());

    click(editor, EditorButton::AddQuestion);  // after the first: question 2, two empty choices
    type(editor.choiceText(1), QStringLiteral("non"));
    QCOMPARE(editor.faultLabel()->text(),
             QStringLiteral("La question 2 n'a pas de texte.\n"
                            "Le choix 1 de la question 2 est vide.\n"
                            "La question 2 n'a pas de bonne réponse choisie."));
    click(editor, EditorButton::Save);
    QCOMPARE(script.told, QStringList{"Le fichier de questions n'est pas enregistré :\n"
                                      "La question 2 n'a pas de texte.\n"
                                      "Le choix 1 de la question 2 est vide.\n"
                                      "La question 2 n'a pas de bonne réponse choisie."});
    QCOMPARE(fileBytes(path), QByteArray("1\r\nD\xE9j\xE0 l\xE0 ?\r\n1\r\noui\r\n1\r\n"));

    // Every choice removed: the question has none.
    click(editor, EditorButton::RemoveChoice);
    click(editor, EditorButton::RemoveChoice);
    QVERIFY(!editor.button(EditorButton::RemoveChoice)->isEnabled());
    QCOMPARE(editor.faultLabel()->text(), QStringLiteral("La question 2 n'a pas de texte.\n"
                                                         "La question 2 n'a aucun choix."));
}

void TestQuestionEditor::removingAndMoving() {
    Opened opened(
        QStringLiteral("trois.qst"),
        "3\r\nUn\r\n3\r\na\r\nb\r\nc\r\n2\r\nDeux\r\n1\r\nx\r\n1\r\nTrois\r\n1\r\ny\r\n1\r\n");
    auto& [dir, path, script, editor] = opened;
    QVERIFY(opened.loadAndShow());

    // The right choice follows its text when it moves, and goes when it is removed.
    editor.choiceText(1)->setFocus();
    click(editor, EditorButton::ChoiceDown);  // a c b, right is 3
    QVERIFY(editor.rightChoice(2)->isChecked());
    editor.choiceText(0)->setFocus();
    click(editor, EditorButton::RemoveChoice);  // c b, right is 2
    QVERIFY(editor.rightChoice(1)->isChecked());
    editor.choiceText(1)->setFocus();
    click(editor, EditorButton::RemoveChoice);  // c, no right choice
    QVERIFY(!editor.rightChoice(0)->isChecked());
    choose(editor, 0);

    // The first question goes last; the second is removed.
    click(editor, EditorButton::QuestionDown);
    click(editor, EditorButton::QuestionDown);
    QVERIFY(!editor.button(EditorButton::QuestionDown)->isEnabled());
    editor.questionList()->setCurrentRow(0);
    click(editor, EditorButton::RemoveQuestion);
    click(editor, EditorButton::Save);
    QCOMPARE(script.told, QStringList());
    QCOMPARE(fileBytes(path), QByteArray("2\r\nTrois\r\n1\r\ny\r\n1\r\nUn\r\n1\r\nc\r\n1\r\n"));
}

void TestQuestionEditor::lookAlikesAndUnwritable() {
    Opened opened(QStringLiteral("signes.qst"), "0\r\n");
    auto& [dir, path, script, editor] = opened;
    QVERIFY(opened.loadAndShow());
    click(editor, EditorButton::AddQuestion);
    type(editor.questionText(), QStringLiteral("Le c\u0153ur bat-il\u202F?"));
    type(editor.choiceText(0), QStringLiteral("oui \u2192 toujours"));
    type(editor.choiceText(1), QStringLiteral("\u2015 non"));
    choose(editor, 0);
    QCOMPARE(editor.faultLabel()->text(),
             QStringLiteral("Le choix 1 de la question 1 contient le caractère « → » (U+2192), "
                            "qu'un fichier de questions ne peut pas contenir."));
    click(editor, EditorButton::Save);
    QCOMPARE(fileBytes(path), QByteArray("0\r\n"));

    editor.choiceText(0)->selectAll();
    type(editor.choiceText(0), QStringLiteral("oui"));
    click(editor, EditorButton::Save);
    QCOMPARE(script.told.size(), 1);
    QCOMPARE(fileBytes(path), QByteArray("1\r\nLe c\x9C"
                                         "ur bat-il\xA0?\r\n2\r\noui\r\n\x97 non\r\n1\r\n"));
    // The form shows what was written.
    QCOMPARE(editor.questionText()->text(), QStringLiteral("Le c\u0153ur bat-il\u00A0?"));
}

void TestQuestionEditor::textTab() {
    Opened opened(QStringLiteral("brut.qst"), "1\r\nUn\r\n2\r\na\r\nb\r\n1\r\n");
    auto& [dir, path, script, editor] = opened;
    QVERIFY(opened.loadAndShow());

    editor.tabs()->setCurrentIndex(1);
    QCOMPARE(editor.rawText()->toPlainText(), QStringLiteral("1\nUn\n2\na\nb\n1\n"));
    // A fifth choice added without changing the count: the pupils could not use it.
    editor.rawText()->setPlainText(QStringLiteral("1\nUn\n2\na\nb\nc\n1\n"));
    // Shown as it is typed.
    QCOMPARE(editor.faultLabel()->text(),
             QStringLiteral("Le fichier de questions brut.qst est incomplet ou incorrect : à la "
                            "ligne 6, on attendait le numéro de la bonne réponse à la question 1 "
                            "(un nombre entier de 1 à 2, le nombre de ses choix), mais on y "
                            "trouve « c »."));
    script.answers = {false};
    QVERIFY(!editor.save());
    QCOMPARE(script.asked,
             QStringList{"Les élèves ne pourront pas utiliser ce fichier de questions : Le "
                         "fichier de questions brut.qst est incomplet ou incorrect : à la ligne "
                         "6, on attendait le numéro de la bonne réponse à la question 1 (un "
                         "nombre entier de 1 à 2, le nombre de ses choix), mais on y trouve « c "
                         "».\n\nL'enregistrer quand même ?"});
    QCOMPARE(fileBytes(path), QByteArray("1\r\nUn\r\n2\r\na\r\nb\r\n1\r\n"));
    // The form cannot show it: the text tab stays.
    editor.tabs()->setCurrentIndex(0);
    QCOMPARE(editor.tabs()->currentIndex(), 1);

    script.answers = {true};
    QVERIFY(editor.save());
    QCOMPARE(fileBytes(path), QByteArray("1\r\nUn\r\n2\r\na\r\nb\r\nc\r\n1\r\n"));

    // Mended as text, it saves without a question and the form follows.
    editor.rawText()->setPlainText(QStringLiteral("1\nUn\n3\na\nb\nc\n3\n"));
    QCOMPARE(editor.faultLabel()->text(), QString());
    QVERIFY(editor.save());
    QCOMPARE(script.asked.size(), 2);
    QCOMPARE(fileBytes(path), QByteArray("1\r\nUn\r\n3\r\na\r\nb\r\nc\r\n3\r\n"));
    editor.tabs()->setCurrentIndex(0);
    QCOMPARE(editor.tabs()->currentIndex(), 0);
    QVERIFY(editor.rightChoice(2)->isChecked());

    // What Windows-1252 cannot hold is refused with its line.
    editor.tabs()->setCurrentIndex(1);
    editor.rawText()->setPlainText(QStringLiteral("1\nUn\n2\na\nb \u2042\n1\n"));
    QVERIFY(!editor.save());
    QCOMPARE(script.told.last(),
             QStringLiteral("Le fichier de questions %1 n'est pas enregistré : la ligne 5 "
                            "contient le caractère « ⁂ » (U+2042), qu'un fichier de questions ne "
                            "peut pas contenir.")
                 .arg(path));
}

void TestQuestionEditor::importQuestions() {
    Opened opened(QStringLiteral("import.qst"), "1\r\nD'abord ?\r\n1\r\noui\r\n1\r\n");
    auto& [dir, path, script, editor] = opened;
    script.bank = QStringLiteral(OLMARO_FIXTURES "/workshop/melange.txt");
    QVERIFY(opened.loadAndShow());
    click(editor, EditorButton::Import);
    QCOMPARE(script.reported,
             (QStringList{QStringLiteral("3 question(s) importée(s) de %1. 2 laissée(s) de côté :")
                              .arg(script.bank),
                          "ligne 19 : la réponse D ne correspond à aucun de ses choix",
                          "ligne 24 : la question n'a pas de ligne « ANSWER: » après ses choix"}));
    QCOMPARE(editor.questionList()->count(), 4);
    QCOMPARE(editor.questionText()->text(),
             QStringLiteral("Dans quelle ville vivait le Petit Poucet ?"));
    QCOMPARE(fileBytes(path), QByteArray("1\r\nD'abord ?\r\n1\r\noui\r\n1\r\n"));  // not yet
    click(editor, EditorButton::Save);
    QVERIFY(fileBytes(path).startsWith("4\r\nD'abord ?\r\n1\r\noui\r\n1\r\nDans quelle ville"));

    // The same bank again: each question it repeats is named, none doubled.
    click(editor, EditorButton::Import);
    QCOMPARE(script.reported.size(), 6);
    QCOMPARE(script.reported[0],
             QStringLiteral("Aucune question n'a été importée de %1. 5 laissée(s) de côté :")
                 .arg(script.bank));
    QVERIFY2(script.reported[1].endsWith(
                 QStringLiteral(" : elle répète la question 2 du formulaire ; elle n'est pas "
                                "importée")),
             qPrintable(script.reported[1]));
    QCOMPARE(editor.questionList()->count(), 4);

    // A large bank: what the form cannot take and what a question file cannot hold, every one
    // listed by line.
    QByteArray large = "Question 1 ?\r\nA. oui\r\nB. non\r\nANSWER: C\r\n\r\n";
    for (int q = 2; q <= 30; ++q)
        large +=
            "Question " + QByteArray::number(q) + " ?\r\nA. oui\r\nB. non\r\nANSWER: A\r\n\r\n";
    script.bank = dir.filePath(QStringLiteral("grande.aiken"));
    write(script.bank, large);
    click(editor, EditorButton::Import);
    QStringList expected{QStringLiteral("16 question(s) importée(s) de %1. 14 laissée(s) de côté :")
                             .arg(script.bank),
                         "ligne 1 : la réponse C ne correspond à aucun de ses choix"};
    for (int line : {86, 91, 96, 101})
        expected.append(QStringLiteral("ligne %1 : le formulaire a déjà 20 questions ; celle-ci "
                                       "n'est pas importée")
                            .arg(line));
    for (int line = 106; line <= 146; line += 5)
        expected.append(QStringLiteral("ligne %1 : un fichier de questions contient au plus 20 "
                                       "questions ; celle-ci n'est pas importée")
                            .arg(line));
    QCOMPARE(script.reported, expected);
    QCOMPARE(editor.questionList()->count(), 20);
    QCOMPARE(script.told, QStringList());
}

// The form's questions written as a GIFT or an Aiken bank, which imports back as they were.
void TestQuestionEditor::exportQuestions_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QByteArray>("bank");
    QTest::newRow("GIFT") << int(EditorButton::ExportGift) << "GIFT"
                          << QByteArray("::Q1:: Qui a faim ? {\n\t~La chèvre\n\t=Le loup\n}\n\n");
    QTest::newRow("Aiken") << int(EditorButton::ExportAiken) << "Aiken"
                           << QByteArray("Qui a faim ?\nA. La chèvre\nB. Le loup\nANSWER: B\n\n");
}

void TestQuestionEditor::exportQuestions() {
    QFETCH(int, button);
    QFETCH(QString, format);
    QFETCH(QByteArray, bank);
    Opened opened(QStringLiteral("conte.qst"),
                  "1\r\nQui a faim ?\r\n2\r\nLa ch\xe8vre\r\nLe loup\r\n2\r\n");
    auto& [dir, path, script, editor] = opened;
    QVERIFY(opened.loadAndShow());
    script.exportTo = dir.filePath(QStringLiteral("banque"));
    click(editor, EditorButton(button));
    QCOMPARE(script.exportsAsked, QStringList{format});
    QCOMPARE(fileBytes(script.exportTo), bank);
    QCOMPARE(script.told, QStringList{QStringLiteral("1 question(s) exportée(s) en %1 dans %2.")
                                          .arg(format, script.exportTo)});
}

// Tab goes from the question's text to each choice's right-answer button, then to its text.
void TestQuestionEditor::tabReachesTheRightChoices() {
    Opened opened(QStringLiteral("tab.qst"),
                  "2\r\nQui ?\r\n2\r\na\r\nb\r\n1\r\nQuoi ?\r\n1\r\nc\r\n1\r\n");
    auto& [dir, path, script, editor] = opened;
    QVERIFY(opened.loadAndShow());
    // On the first question, then on the second one and a choice added to it.
    for (int question : {0, 1}) {
        editor.questionList()->setCurrentRow(question);
        if (question == 1) click(editor, EditorButton::AddChoice);
        QCoreApplication::processEvents();
        editor.questionText()->setFocus();
        QTRY_VERIFY(editor.questionText()->hasFocus());
        const QList<QWidget*> order = {editor.rightChoice(0), editor.choiceText(0),
                                       editor.rightChoice(1), editor.choiceText(1)};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }
}

void TestQuestionEditor::tryTheQuestions() {
    Opened opened(QStringLiteral("essai.qst"), "0\r\n");
    auto& [dir, path, script, editor] = opened;
    QVERIFY(opened.loadAndShow());
    QSignalSpy tried(&editor, &QuestionEditor::tryRequested);

    click(editor, EditorButton::Try);
    QCOMPARE(script.told,
             QStringList{"Pour essayer l'exercice, corrigez d'abord :\nIl n'y a encore aucune "
                         "question."});
    click(editor, EditorButton::AddQuestion);
    type(editor.questionText(), QStringLiteral("Quel temps fait-il\u202F?"));
    type(editor.choiceText(0), QStringLiteral("Beau"));
    type(editor.choiceText(1), QStringLiteral("Pluie"));
    choose(editor, 1);
    click(editor, EditorButton::Try);
    QCOMPARE(tried.size(), 1);
    const Questionnaire q = tried.first().first().value<Questionnaire>();
    QCOMPARE(q.questionCount, 1);
    QCOMPARE(q.entries[1].questionText, QStringLiteral("Quel temps fait-il\u00A0?"));
    QCOMPARE(q.entries[1].choiceCount, 2);
    QCOMPARE(q.entries[1].choiceText[2], QStringLiteral("Pluie"));
    QCOMPARE(q.entries[1].correctChoice, 2);
    QCOMPARE(fileBytes(path), QByteArray("0\r\n"));  // nothing saved by a trial
}

void TestQuestionEditor::opensABrokenFileAsText() {
    Opened opened(QStringLiteral("casse.qst"), "2\r\nUn\r\n");
    auto& [dir, path, script, editor] = opened;
    QVERIFY(editor.load(nullptr));
    QCOMPARE(editor.tabs()->currentIndex(), 1);
    QCOMPARE(editor.rawText()->toPlainText(), QStringLiteral("2\nUn\n"));
    QVERIFY(editor.faultLabel()->text().contains(QStringLiteral("à la ligne 3")));

    QString message;
    QuestionEditor absent(dir.filePath(QStringLiteral("absent.qst")), script.dialogs());
    QVERIFY(!absent.load(&message));
    QCOMPARE(message, QStringLiteral("Le fichier de questions %1 n'a pas pu être lu : il "
                                     "n'existe pas.")
                          .arg(dir.filePath(QStringLiteral("absent.qst"))));
}

const QString kCloseQuestion = QStringLiteral(
    "Enregistrer les modifications de ferme.qst ? [Enregistrer|Ne pas enregistrer|Annuler] 0");

// A file that no pupil's question could use is not opened: its size is named.
void TestQuestionEditor::refusesAFileTooLarge() {
    const QByteArray bytes = "1\r\n" + QByteArray(5 * 1024 * 1024, 'a') + "\r\n1\r\nb\r\n1\r\n";
    Opened opened(QStringLiteral("enorme.qst"), bytes);
    auto& [dir, path, script, editor] = opened;
    QString message;
    QVERIFY(!opened.editor.load(&message));
    QCOMPARE(message, QStringLiteral("Le fichier de questions %1 n'est pas ouvert : il fait 5121 "
                                     "Ko, alors qu'un fichier de questions, même de 20 longues "
                                     "questions de 10 choix, tient en 256 Ko.")
                          .arg(path));
    // Just below the limit, it opens.
    write(path, "1\r\n" + QByteArray(250 * 1024, 'a') + "\r\n1\r\nb\r\n1\r\n");
    QVERIFY(opened.editor.load(&message));
}

void TestQuestionEditor::closingOffersToSave_data() {
    QTest::addColumn<int>("chosen");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QByteArray>("onDisk");
    QTest::newRow("Enregistrer") << 0 << true << QByteArray("1\r\nDeux\r\n1\r\na\r\n1\r\n");
    QTest::newRow("Ne pas enregistrer") << 1 << true << QByteArray("1\r\nUn\r\n1\r\na\r\n1\r\n");
    QTest::newRow("Annuler, as Escape gives")
        << 2 << false << QByteArray("1\r\nUn\r\n1\r\na\r\n1\r\n");
}

void TestQuestionEditor::closingOffersToSave() {
    QFETCH(int, chosen);
    QFETCH(bool, closed);
    QFETCH(QByteArray, onDisk);
    Opened opened(QStringLiteral("ferme.qst"), "1\r\nUn\r\n1\r\na\r\n1\r\n");
    auto& [dir, path, script, editor] = opened;
    QVERIFY(opened.loadAndShow());
    editor.questionText()->selectAll();
    type(editor.questionText(), QStringLiteral("Deux"));
    script.choices = {chosen};
    QCOMPARE(editor.close(), closed);
    QCOMPARE(script.asked, QStringList{kCloseQuestion});
    QCOMPARE(editor.isVisible(), !closed);
    QCOMPARE(fileBytes(path), onDisk);
}

void TestQuestionEditor::closingASaveThatFails() {
    Opened opened(QStringLiteral("ferme.qst"), "1\r\nUn\r\n1\r\na\r\n1\r\n");
    auto& [dir, path, script, editor] = opened;
    QVERIFY(opened.loadAndShow());
    QVERIFY(editor.close());  // nothing changed: nothing asked
    QCOMPARE(script.asked, QStringList());

    // A save that cannot be made keeps the window open.
    editor.show();
    click(editor, EditorButton::AddChoice);
    script.choices = {0};
    QVERIFY(!editor.close());
    QVERIFY(editor.isVisible());
    QCOMPARE(script.told.last(), QStringLiteral("Le fichier de questions n'est pas enregistré :\n"
                                                "Le choix 2 de la question 1 est vide."));
    script.choices = {1};
    QVERIFY(editor.close());
    QCOMPARE(fileBytes(path), QByteArray("1\r\nUn\r\n1\r\na\r\n1\r\n"));
}

// Escape closes an editor with nothing unsaved, as it would a dialog; with changes, it asks.
void TestQuestionEditor::escapeCloses() {
    Opened opened(QStringLiteral("ferme.qst"), "1\r\nUn\r\n1\r\na\r\n1\r\n");
    auto& [dir, path, script, editor] = opened;
    QVERIFY(opened.loadAndShow());
    editor.questionText()->selectAll();
    type(editor.questionText(), QStringLiteral("Deux"));
    script.choices = {2};
    QTest::keyClick(editor.questionText(), Qt::Key_Escape);
    QVERIFY(editor.isVisible());
    QCOMPARE(script.asked, QStringList{kCloseQuestion});

    click(editor, EditorButton::Save);
    QCOMPARE(editor.statusLabel()->text(), QStringLiteral("Enregistré dans ferme.qst."));
    QTest::keyClick(editor.questionText(), Qt::Key_Escape);
    QVERIFY(!editor.isVisible());
    QCOMPARE(script.asked.size(), 1);
    QCOMPARE(script.told, QStringList());
}

// A screen reader is told of a new fault and of a save, each once, as a notification.
void TestQuestionEditor::faultsAndSavesAreNotified() {
    Opened opened(QStringLiteral("dit.qst"), "1\r\nUn\r\n2\r\na\r\nb\r\n1\r\n");
    auto& [dir, path, script, editor] = opened;
    QVERIFY(opened.loadAndShow());
    QVERIFY(editor.notice());
    QSignalSpy notified(editor.notice(), &ScreenReaderNotice::notified);

    editor.questionText()->selectAll();
    QTest::keyClick(editor.questionText(), Qt::Key_Backspace);
    QTRY_COMPARE(notified.size(), 1);
    QCOMPARE(notified.at(0).at(0).toString(), QStringLiteral("La question 1 n'a pas de texte."));
    // The same fault, still there while a choice is typed, is not said again.
    type(editor.choiceText(1), QStringLiteral("c"));
    QTest::qWait(ScreenReaderNotice::kSettleMs * 2);
    QCOMPARE(notified.size(), 1);

    type(editor.questionText(), QStringLiteral("Deux"));
    click(editor, EditorButton::Save);
    QTRY_COMPARE(notified.size(), 2);
    QCOMPARE(notified.at(1).at(0).toString(), QStringLiteral("Enregistré dans dit.qst."));
    QCOMPARE(fileBytes(path), QByteArray("1\r\nDeux\r\n2\r\na\r\nbc\r\n1\r\n"));
    QCOMPARE(script.told, QStringList());
}

// A screen reader hears the right-choice buttons as radio buttons, checked or not, and can press
// them; Qt alone calls a round button that is not exclusive a check box.
void TestQuestionEditor::rightChoicesAreRadioButtons() {
    Opened opened(QStringLiteral("rond.qst"), "1\r\nUn\r\n2\r\na\r\nb\r\n2\r\n");
    auto& [dir, path, script, editor] = opened;
    QVERIFY(opened.loadAndShow());
    QAccessibleInterface* first = QAccessible::queryAccessibleInterface(editor.rightChoice(0));
    QAccessibleInterface* second = QAccessible::queryAccessibleInterface(editor.rightChoice(1));
    QVERIFY(first && second);
    QCOMPARE(first->role(), QAccessible::RadioButton);
    QCOMPARE(first->text(QAccessible::Name), QStringLiteral("Bonne réponse : choix 1"));
    QVERIFY(first->state().checkable);
    QVERIFY(!first->state().checked);
    QVERIFY(second->state().checked);
    QAccessibleActionInterface* action = first->actionInterface();
    QVERIFY(action);
    action->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(first->state().checked);
    QVERIFY(!second->state().checked);
    QCOMPARE(editor.questions().at(0).right, 1);
}

// The file as another program left it since it was opened: the save asks, as « Sauver » of a
// text does, and what the other program wrote stays unless the teacher replaces it.
void TestQuestionEditor::fileChangedOnDisk_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("question");   // after the path
    QTest::addColumn<QByteArray>("onDisk");  // empty: absent
    const QString changed = QStringLiteral(
        " a été modifié sur le disque depuis que vous l'avez ouvert (sur un autre ordinateur ou "
        "par un autre programme). Si vous le remplacez, ces modifications-là seront perdues. "
        "[Remplacer|Annuler] 1");
    const QString removed = QStringLiteral(
        " a été supprimé ou déplacé depuis que vous l'avez ouvert. L'enregistrer de nouveau à "
        "cette place ? [Enregistrer|Annuler] 1");
    const QByteArray theirs("1\r\nLeur\r\n1\r\nb\r\n1\r\n");
    const QByteArray ours("1\r\nDeux\r\n1\r\na\r\n1\r\n");
    QTest::newRow("rewritten in place, Annuler") << "rewritten" << 1 << changed << theirs;
    QTest::newRow("rewritten in place, Remplacer") << "rewritten" << 0 << changed << ours;
    QTest::newRow("moved over, Annuler") << "moved" << 1 << changed << theirs;
    QTest::newRow("moved over, Remplacer") << "moved" << 0 << changed << ours;
    QTest::newRow("deleted, Annuler") << "deleted" << 1 << removed << QByteArray();
    QTest::newRow("deleted, Enregistrer") << "deleted" << 0 << removed << ours;
}

void TestQuestionEditor::fileChangedOnDisk() {
    QFETCH(QString, change);
    QFETCH(int, chosen);
    QFETCH(QString, question);
    QFETCH(QByteArray, onDisk);
    Opened opened(QStringLiteral("commun.qst"), "1\r\nUn\r\n1\r\na\r\n1\r\n");
    auto& [dir, path, script, editor] = opened;
    QVERIFY(opened.loadAndShow());
    const QByteArray theirs("1\r\nLeur\r\n1\r\nb\r\n1\r\n");
    if (change == QLatin1String("rewritten")) {
        write(path, theirs);
    } else if (change == QLatin1String("moved")) {
        write(path + QStringLiteral(".autre"), theirs);
        QVERIFY(::rename(QFile::encodeName(path + QStringLiteral(".autre")).constData(),
                         QFile::encodeName(path).constData()) == 0);
    } else {
        QVERIFY(QFile::remove(path));
    }
    editor.questionText()->selectAll();
    type(editor.questionText(), QStringLiteral("Deux"));
    script.choices = {chosen};
    QTest::keySequence(&editor, QKeySequence::Save);
    QCOMPARE(script.asked, QStringList{QStringLiteral("Le fichier ") + path + question});
    QCOMPARE(fileBytes(path), onDisk.isEmpty() ? QByteArray("(absent)") : onDisk);
    QCOMPARE(editor.modified(), chosen == 1);

    // Once replaced, the file is the editor's again: the next save asks nothing.
    if (chosen == 0) {
        type(editor.questionText(), QStringLiteral("!"));
        QTest::keySequence(&editor, QKeySequence::Save);
        QCOMPARE(script.asked.size(), 1);
        QCOMPARE(fileBytes(path), QByteArray("1\r\nDeux!\r\n1\r\na\r\n1\r\n"));
    }
}

// A count too low leaves questions after the last one it announces: they are named, the file
// opens in its text tab, and a save of the form asks before it drops them.
void TestQuestionEditor::linesAfterTheLastQuestion() {
    const QByteArray bytes(
        "1\r\nUn\r\n1\r\na\r\n1\r\nDeux\r\n1\r\nb\r\n1\r\nTrois\r\n1\r\nc\r\n1\r\n");
    Opened opened(QStringLiteral("court.qst"), bytes);
    auto& [dir, path, script, editor] = opened;
    QVERIFY(opened.loadAndShow());
    const QString note = QStringLiteral(
        "Attention : le fichier continue après la question que la ligne 1 annonce : les lignes "
        "6 à 13 ne sont lues par personne (le nombre de la ligne 1 est-il trop petit ?).");
    QCOMPARE(editor.tabs()->currentIndex(), 1);
    QCOMPARE(editor.faultLabel()->text(), note);

    editor.tabs()->setCurrentIndex(0);
    editor.questionText()->selectAll();
    type(editor.questionText(), QStringLiteral("Une"));
    script.answers = {false};
    QTest::keySequence(&editor, QKeySequence::Save);
    QCOMPARE(script.asked,
             QStringList{note + QStringLiteral("\n\nEnregistrer le formulaire efface ces lignes. "
                                               "Enregistrer quand même ?")});
    QCOMPARE(fileBytes(path), bytes);

    script.answers = {true};
    QTest::keySequence(&editor, QKeySequence::Save);
    QCOMPARE(fileBytes(path), QByteArray("1\r\nUne\r\n1\r\na\r\n1\r\n"));
    QCOMPARE(script.asked.size(), 2);
}

// The feedbacks, the skill and the mixed choices are edited in the form; moving a choice moves
// its feedback; the side file is written right after the question file, keeping what this
// version does not know.
void TestQuestionEditor::sideFileInStep() {
    Opened opened(QStringLiteral("castor.qst"),
                  "1\r\nO\xF9 vit le castor ?\r\n3\r\nPr\xE8s de l'eau\r\nDans le d\xE9sert\r\n"
                  "Sur la lune\r\n1\r\n");
    auto& [dir, path, script, editor] = opened;
    const QString side = dir.filePath(QStringLiteral("castor.exercice.json"));
    write(side, R"({"format": "olmaro-exercice", "version": 1, "plusTard": 7,
                    "questions": {"1": {"nom": "Castor 1",
                                        "retoursChoix": {"2": "Il y ferait trop chaud."}}}})");
    QVERIFY(opened.loadAndShow());
    auto* name = editor.findChild<QLabel*>(QStringLiteral("questionName"));
    QCOMPARE(name->text(), QStringLiteral("Nom dans la banque : Castor 1"));
    auto* second = editor.findChild<QLineEdit*>(QStringLiteral("choiceFeedback2"));
    QCOMPARE(second->text(), QStringLiteral("Il y ferait trop chaud."));

    type(editor.findChild<QLineEdit*>(QStringLiteral("choiceFeedback3")),
         QStringLiteral("Relis la fin."));
    type(editor.findChild<QLineEdit*>(QStringLiteral("questionFeedback")),
         QStringLiteral("Le castor nage."));
    auto* skill = editor.findChild<QComboBox*>(QStringLiteral("skill"));
    QCOMPARE(skill->itemText(0), QStringLiteral("(aucune)"));
    const int at = skill->findText(QStringLiteral("Repérer une information"));
    QVERIFY(at > 0);
    skill->setCurrentIndex(at);
    emit skill->activated(at);
    editor.findChild<QCheckBox*>(QStringLiteral("shuffle"))->setChecked(true);
    // « Sur la lune » up one place: its feedback goes with it.
    editor.choiceText(2)->setFocus();
    click(editor, EditorButton::ChoiceUp);
    // The rows of before go once the event loop runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(editor.findChild<QLineEdit*>(QStringLiteral("choiceFeedback2"))->text(),
             QStringLiteral("Relis la fin."));

    click(editor, EditorButton::Save);
    QCOMPARE(script.told, QStringList());
    QCOMPARE(fileBytes(path), QByteArray("1\r\nO\xF9 vit le castor ?\r\n3\r\nPr\xE8s de l'eau\r\n"
                                         "Sur la lune\r\nDans le d\xE9sert\r\n1\r\n"));
    QCOMPARE(fileBytes(side), QByteArray("{\n"
                                         "    \"format\": \"olmaro-exercice\",\n"
                                         "    \"melangerChoix\": true,\n"
                                         "    \"plusTard\": 7,\n"
                                         "    \"questions\": {\n"
                                         "        \"1\": {\n"
                                         "            \"competence\": \"Rep\xC3\xA9rer une "
                                         "information\",\n"
                                         "            \"nom\": \"Castor 1\",\n"
                                         "            \"retour\": \"Le castor nage.\",\n"
                                         "            \"retoursChoix\": {\n"
                                         "                \"2\": \"Relis la fin.\",\n"
                                         "                \"3\": \"Il y ferait trop chaud.\"\n"
                                         "            }\n"
                                         "        }\n"
                                         "    },\n"
                                         "    \"version\": 1\n"
                                         "}\n"));
    QVERIFY(!editor.modified());
}

// A side file of a later version is named when the file opens, and a save writes the questions
// but never over it.
void TestQuestionEditor::sideFileNeverWrittenOver() {
    Opened opened(QStringLiteral("conte.qst"), "1\r\nQui ?\r\n2\r\nLe loup\r\nLe chat\r\n1\r\n");
    auto& [dir, path, script, editor] = opened;
    const QString side = dir.filePath(QStringLiteral("conte.exercice.json"));
    const QByteArray newer = R"({"format": "olmaro-exercice", "version": 4})";
    write(side, newer);
    QVERIFY(opened.loadAndShow());
    QVERIFY2(editor.statusLabel()->text().contains(QStringLiteral("version plus récente")),
             qPrintable(editor.statusLabel()->text()));
    QVERIFY(!editor.findChild<QCheckBox*>(QStringLiteral("shuffle"))->isEnabled());
    type(editor.choiceText(1), QStringLiteral(" noir"));
    click(editor, EditorButton::Save);
    QCOMPARE(fileBytes(path), QByteArray("1\r\nQui ?\r\n2\r\nLe loup\r\nLe chat noir\r\n1\r\n"));
    QCOMPARE(script.told.size(), 1);
    QVERIFY2(script.told.first().startsWith(
                 QStringLiteral("Les questions sont enregistrées, mais pas leurs retours")),
             qPrintable(script.told.first()));
    QCOMPARE(fileBytes(side), newer);
}

QTEST_MAIN(TestQuestionEditor)
#include "tst_questioneditor.moc"
