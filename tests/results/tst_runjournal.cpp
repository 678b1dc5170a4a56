// The class journal's hooks on the handlers, with the scripted window: the record of a finished
// run, of a run left with F1 or F12, of a run with invalid answers, read back field by field;
// nothing at all while the setting is off; a folder that fails, then comes back.
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "library/exercise.h"
#include "quiz/finish.h"
#include "quiz/question.h"
#include "results/journal.h"
#include "results/runjournal.h"
#include "state/signin.h"
#include "tests/results/resultsfiles.h"
#include "tests/support/fakewindow.h"

using namespace olmaro;
using namespace olmaro::results;
using namespace olmaro::testing;

namespace {

// Copies depth first and stops at the first failure, leaving what was already copied. QFile::copy
// refuses to overwrite, so the target must not already hold files of the same names.
bool copyTree(const QString& from, const QString& to) {
    if (!QDir().mkpath(to)) return false;
    // Without NoDotAndDotDot the recursion would enter « . » and « .. » and never end.
    for (const QFileInfo& entry :
         QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        if (entry.isDir() ? !copyTree(entry.filePath(), target)
                          : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// A pupil signed in with the hedgehog's text open at 09:00:00, answering with a pause of 20 s
// before each answer.
struct Run {
    // The pupil's name is scripted before SignIn, which asks for it. The clock is set after the
    // sign-in and just before the text opens, so that a run's times count from 09:00:00.
    explicit Run(const QString& root, const QString& pupil) {
        h.settings.libraryRoot = root;
        h.window.answer(pupil);
        SignIn(h.context);
        h.clock.setTime(9, 0, 0);
        h.window.selectFile(QStringLiteral("le-herisson.txt"));
        File1_DblClick(h.context);
    }
    // The clock moves before the click, so the nth answer is stamped n × 20 s after the opening:
    // 20, 40, 60, 80. Time a test adds afterwards belongs to no answer.
    void answer(const QStringList& typed) {
        for (const QString& answer : typed) {
            h.window.answer(answer);
            h.clock.advance(20);
            Question_Click(h.context);
        }
    }
    Harness h;
};

// Fills the fields in the order of AnsweredQuestion, up to the verdict; the order shown and the
// skill keep their defaults, and a test that expects them sets them afterwards. A chosen number of
// 0 with an empty text stands for no choice, and a null QChar for no verdict.
AnsweredQuestion answered(const char* text, const char* typed, int chosen, const char* chosenText,
                          int right, const char* rightText, QChar verdict) {
    return {QString::fromUtf8(text),
            QString::fromUtf8(typed),
            chosen,
            QString::fromUtf8(chosenText),
            right,
            QString::fromUtf8(rightText),
            verdict};
}

// A question left without a verdict is still recorded with its text and its right choice; only the
// pupil's part is blank.
const AnsweredQuestion kQ1Unanswered =
    answered("Que trouve Piquot sous le pommier ?", "", 0, "", 2, "une pomme rouge", QChar());
const AnsweredQuestion kQ2Unanswered =
    answered("Qui se moque de Piquot ?", "", 0, "", 1, "une pie", QChar());
const AnsweredQuestion kQ3Unanswered =
    answered("Comment Piquot emporte-t-il la pomme, à la fin ?", "", 0, "", 3,
             "il la porte sur ses piquants", QChar());

}  // namespace

// Each test that runs a pupil through the exercise drives the handlers by way of Run, calls the
// journal's hooks itself at the point under test, then reads the results folder back from disk.
// Results folders are temporary and belong to one test, so counts of records start from zero.
class RunJournalTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    // Filled once by initTestCase and shared by the tests; one that needs a different exercise
    // copies the library again instead of changing this one.
    QString library_;

    // A failed read or a skipped entry only warns here, since QVERIFY cannot be used in a function
    // that returns a value. The callers' checks on the number of records are what make the test
    // fail.
    QList<RunRecord> recordsIn(const QString& folder) {
        QList<RunRecord> records;
        const JournalRead read = readJournal(folder);
        if (!read.ok || read.skipped.total() != 0)
            qWarning("folder %s not clean", qPrintable(folder));
        for (const JournalEntry& entry : read.entries) records.append(entry.record);
        return records;
    }

private slots:
    // Qt Test runs this before the other slots, and a failure here skips them all. Test mode moves
    // the standard writable locations away from the user's own settings and data.
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(root_.isValid());
        library_ = root_.filePath(QStringLiteral("olmaro"));
        QVERIFY(copyTree(QStringLiteral(OLMARO_FIXTURES "/quiz/textes"), library_ + "/textes"));
    }

    void finishedRun();
    void mixedOrderKeepsFileNumbers();
    void leftWithF1();
    void leftWithF12AfterAFraction();
    void onlyInvalidAnswersKeepNothing();
    void offWritesNothing();
    void folderGoneThenBack();
    void wrappedLines_data();
    void wrappedLines();
    void teacherToldAtSignIn();
    void readOnlyFolderToldAtSignIn();
};

void RunJournalTest::finishedRun() {
    QTemporaryDir results;
    RunJournal journal(results.path());
    Run run(library_, QStringLiteral("Léa"));
    // Right, invalid, wrong (the same question asked again), right with a parenthesis.
    run.answer({"2", "0", " 2", "3)"});
    // These 40 s must not count: the end stays at the fourth answer, 09:01:20, and the work at 4 ×
    // 20 = 80 s, not 120.
    run.h.clock.advance(40);
    fin_Click(run.h.context);
    afterFinish(run.h.context, journal);
    // The next pupil signs in: the finished run is not kept a second time.
    beforeLeaving(run.h.context, journal);

    QCOMPARE(run.h.window.messages(), QStringList{QStringLiteral("Travail terminé.")});
    const QList<RunRecord> records = recordsIn(results.path());
    QCOMPARE(records.size(), 1);
    const RunRecord& r = records[0];
    QCOMPARE(r.pupil, QStringLiteral("Léa"));
    QCOMPARE(r.textFile, QStringLiteral("le-herisson.txt"));
    QCOMPARE(r.textTitle, QStringLiteral("Le hérisson et la pomme"));
    QCOMPARE(r.date, QDate(2026, 3, 2));
    QCOMPARE(r.start, QTime(9, 0, 0));
    QCOMPARE(r.end, QTime(9, 1, 20));  // the last answer, as on the printed report
    QCOMPARE(r.workingSeconds, 80);
    QCOMPARE(r.finished, true);
    QCOMPARE(r.questionCount, 3);
    QCOMPARE(r.right, 2);
    QCOMPARE(r.wrong, 1);
    QCOMPARE(r.invalid, 1);
    // Two right out of three judged answers is 66.67, cut down to 66. The invalid answer is left
    // out; counted, it would give 50.
    QCOMPARE(r.percent, 66);
    // One sign for each typed answer, in order, so it can be longer than the list of questions.
    QCOMPARE(r.followUp, QStringLiteral("V?FV"));
    QCOMPARE(r.questions.size(), 3);
    QCOMPARE(r.questions[0], answered("Que trouve Piquot sous le pommier ?", "2", 2,
                                      "une pomme rouge", 2, "une pomme rouge", u'V'));
    // The typed text is kept as it was, leading space included, beside the choice it was read as.
    // The earlier « 0 » on this question shows only in the list of answers.
    QCOMPARE(r.questions[1],
             answered("Qui se moque de Piquot ?", " 2", 2, "un écureuil", 1, "une pie", u'F'));
    QCOMPARE(r.questions[2],
             answered("Comment Piquot emporte-t-il la pomme, à la fin ?", "3)", 3,
                      "il la porte sur ses piquants", 3, "il la porte sur ses piquants", u'V'));
    // The first question was asked 20 s after the opening; the text holds 89 words.
    QCOMPARE(r.readingSeconds, 20);
    QCOMPARE(r.words, 89);
    // Question 2 appears twice, as an invalid answer does not move on to the next question. Times
    // are seconds since the text was opened.
    QCOMPARE(r.answers, (QList<TypedAnswer>{{1, QStringLiteral("2"), u'V', 20},
                                            {2, QStringLiteral("0"), u'?', 40},
                                            {2, QStringLiteral(" 2"), u'F', 60},
                                            {3, QStringLiteral("3)"), u'V', 80}}));
}

// Checks that a record speaks in the file's choice numbers even when the pupil saw them in another
// order. It works on its own copy of the library because it adds a file to it.
void RunJournalTest::mixedOrderKeepsFileNumbers() {
    QTemporaryDir library;
    QVERIFY(copyTree(QStringLiteral(OLMARO_FIXTURES "/quiz/textes"), library.filePath("textes")));
    QFile side(library.filePath("textes/qcm/le-herisson.exercice.json"));
    QVERIFY(side.open(QIODevice::WriteOnly));
    side.write(R"({"format": "olmaro-exercice", "version": 1, "melangerChoix": true,
                   "questions": {"1": {"competence": "Repérer une information"}}})");
    // Closing flushes the JSON to disk before the run opens the text.
    side.close();
    QTemporaryDir results;
    RunJournal journal(results.path());
    // Noé is shown « noisette, pomme rouge, poire » first: his 3 is the file's pear, 1.
    Run run(library.path(), QStringLiteral("Noé"));
    run.answer({"3"});
    beforeLeaving(run.h.context, journal);

    const QList<RunRecord> records = recordsIn(results.path());
    QCOMPARE(records.size(), 1);
    // The order shown is « 3 2 1 », so the third place holds the file's choice 1. The typed 3 is
    // kept as typed, while the choice and the verdict follow the file: 1 against 2, wrong.
    AnsweredQuestion first = answered("Que trouve Piquot sous le pommier ?", "3", 1, "une poire", 2,
                                      "une pomme rouge", u'F');
    first.shownOrder = QStringLiteral("3 2 1");
    first.skill = QStringLiteral("Repérer une information");
    QCOMPARE(records[0].questions.value(0), first);
    // Question 2 was not asked: no order of its own is recorded.
    QCOMPARE(records[0].questions.value(1).shownOrder, QString());
}

void RunJournalTest::leftWithF1() {
    QTemporaryDir results;
    RunJournal journal(results.path());
    Run run(library_, QStringLiteral("Tom"));
    run.answer({"9", "1"});  // invalid, then wrong: question 2 is next
    // Unlike a finished run, one that is left counts the time after its last answer: 40 + 15 = 55
    // s, hence the end at 09:00:55.
    run.h.clock.advance(15);
    // The hook comes before open_Click because it reads Tom's run from the state, which the next
    // sign-in replaces.
    beforeLeaving(run.h.context, journal);
    run.h.window.answer(QStringLiteral("Zoé"));
    open_Click(run.h.context);
    // Zoé's sign-in holds no answer: nothing more is kept.
    beforeLeaving(run.h.context, journal);

    QVERIFY(run.h.window.messages().isEmpty());
    const QList<RunRecord> records = recordsIn(results.path());
    QCOMPARE(records.size(), 1);
    const RunRecord& r = records[0];
    QCOMPARE(r.pupil, QStringLiteral("Tom"));
    QCOMPARE(r.finished, false);
    QCOMPARE(r.start, QTime(9, 0, 0));
    QCOMPARE(r.end, QTime(9, 0, 55));  // the moment it was left
    QCOMPARE(r.workingSeconds, 55);
    QCOMPARE(r.answers, (QList<TypedAnswer>{{1, QStringLiteral("9"), u'?', 20},
                                            {1, QStringLiteral("1"), u'F', 40}}));
    QCOMPARE(r.right, 0);
    QCOMPARE(r.wrong, 1);
    QCOMPARE(r.invalid, 1);
    QCOMPARE(r.percent, 0);
    QCOMPARE(r.followUp, QStringLiteral("?F"));
    QCOMPARE(r.questions.size(), 3);
    QCOMPARE(r.questions[0], answered("Que trouve Piquot sous le pommier ?", "1", 1, "une poire", 2,
                                      "une pomme rouge", u'F'));
    QCOMPARE(r.questions[1], kQ2Unanswered);
    QCOMPARE(r.questions[2], kQ3Unanswered);
}

// Leaves with the third question open, to tell a wrong answer that matches no choice from an
// invalid one that leaves its question unanswered.
void RunJournalTest::leftWithF12AfterAFraction() {
    QTemporaryDir results;
    RunJournal journal(results.path());
    Run run(library_, QStringLiteral("Inès"));
    // Right, then one and a half: wrong, and no choice; then an invalid answer is pending.
    run.answer({"2", "1.5", "-1"});
    beforeLeaving(run.h.context, journal);

    const QList<RunRecord> records = recordsIn(results.path());
    QCOMPARE(records.size(), 1);
    const RunRecord& r = records[0];
    QCOMPARE(r.finished, false);
    QCOMPARE(r.followUp, QStringLiteral("VF?"));
    QCOMPARE(r.right, 1);
    QCOMPARE(r.wrong, 1);
    QCOMPARE(r.invalid, 1);
    // One right out of two judged answers. Neither the invalid answer nor the question still open
    // lowers the share.
    QCOMPARE(r.percent, 50);
    QCOMPARE(r.workingSeconds, 60);
    // « 1.5 » is judged wrong, yet no choice bears that number, so the chosen number is 0 and its
    // text empty while the typed text stays.
    QCOMPARE(r.questions[1],
             answered("Qui se moque de Piquot ?", "1.5", 0, "", 1, "une pie", u'F'));
    // The « -1 » leaves its sign in the follow-up but nothing in the question itself.
    QCOMPARE(r.questions[2], kQ3Unanswered);
}

void RunJournalTest::onlyInvalidAnswersKeepNothing() {
    QTemporaryDir results;
    RunJournal journal(results.path());
    Run run(library_, QStringLiteral("Hugo"));
    // All three are invalid, the empty one included, so question 1 is never judged and the run is
    // not worth a file.
    run.answer({"0", "", "7"});
    beforeLeaving(run.h.context, journal);
    QVERIFY(filesIn(results.path()).isEmpty());
    Q_UNUSED(kQ1Unanswered);
}

// With the setting unset, the screens and dialogs are those of a program without the journal,
// and nothing is written anywhere.
void RunJournalTest::offWritesNothing() {
    QTemporaryDir home;
    // HOME is moved before the journal and the runs exist, so that a file written under the home
    // folder would land in the directory listed at the end.
    qputenv("HOME", QFile::encodeName(home.path()));
    RunJournal off{QString()};
    QVERIFY(!off.enabled());

    // Twin runs with the same pupil, answers and clock. Only the first goes through the hooks, so
    // a difference between the two can come from nothing else.
    Run with(library_, QStringLiteral("Léa"));
    Run without(library_, QStringLiteral("Léa"));
    for (Run* run : {&with, &without}) {
        run->answer({"2", "0", " 2", "3)"});
        fin_Click(run->h.context);
    }
    afterFinish(with.h.context, off);
    beforeLeaving(with.h.context, off);
    afterSignIn(with.h.context, off);
    // The teacher's sign-in is the case where an enabled journal may open a box, so it is tried as
    // well as the pupil's.
    with.h.state.teacherSignedIn = true;
    afterSignIn(with.h.context, off);

    QCOMPARE(canvasLines(with.h.canvas), canvasLines(without.h.canvas));
    QCOMPARE(with.h.window.messages(), without.h.window.messages());
    QVERIFY(QDir(home.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                .isEmpty());
    QCOMPARE(off.waiting(), 0);
}

void RunJournalTest::folderGoneThenBack() {
    QTemporaryDir share;
    // The parent exists but this folder does not, which is how an unplugged share looks to the
    // journal.
    const QString folder = share.filePath(QStringLiteral("resultats"));
    RunJournal journal(folder);

    Run lea(library_, QStringLiteral("Léa"));
    lea.answer({"2", "1", "3"});
    fin_Click(lea.h.context);
    // Taken before the hook runs, so that the lines the journal adds can be told apart from the
    // end screen.
    const QStringList endScreen = canvasLines(lea.h.canvas);
    afterFinish(lea.h.context, journal);

    // The results stay on the screen, the reason follows them; no box stops the pupil.
    QCOMPARE(lea.h.window.messages(), QStringList{QStringLiteral("Travail terminé.")});
    // Every line fits left of Text1 (312 pixels: 31 characters of the test's measures), where
    // the rest of a longer one would be hidden.
    const QStringList shown = canvasLines(lea.h.canvas);
    QCOMPARE(shown.mid(0, endScreen.size()), endScreen);
    const QStringList told = shown.mid(endScreen.size());
    // Three lines of opening and three of closing leave at least three for the reason, so the
    // slices below cannot overlap.
    QVERIFY2(told.size() > 8, qPrintable(told.join(u'|')));
    QCOMPARE(told.mid(0, 3), (QStringList{QString(), "Ces résultats n'ont pas pu être",
                                          "enregistrés pour l'enseignant :"}));
    QCOMPARE(told.mid(told.size() - 3),
             (QStringList{"Ils le seront avec les", "prochains, si le programme",
                          "n'est pas fermé d'ici là."}));
    for (const QString& line : told) QVERIFY2(line.size() <= 31, qPrintable(line));
    // The reason, with the folder's path cut after one of its '/', reads whole once joined.
    const QString reason = told.mid(3, told.size() - 6).join(u' ');
    // Joining puts a space where the path was cut after a slash, so spaces are removed from both
    // sides before comparing.
    QCOMPARE(QString(reason).remove(u' '),
             QStringLiteral("Le dossier des résultats « %1 » est introuvable (un partage "
                            "réseau débranché ?).")
                 .arg(folder)
                 .remove(u' '));
    QCOMPARE(told[3], QStringLiteral("Le dossier des résultats «"));
    QCOMPARE(journal.waiting(), 1);
    // The journal must not create the missing folder itself: the run waits in memory instead.
    QVERIFY(!QFileInfo::exists(folder));

    // The share is back: the next run is kept, and the one that waited with it.
    QVERIFY(QDir().mkpath(folder));
    Run tom(library_, QStringLiteral("Tom"));
    tom.answer({"1", "1", "1"});
    fin_Click(tom.h.context);
    afterFinish(tom.h.context, journal);
    // A run that is kept adds no line to the end screen.
    QCOMPARE(canvasLines(tom.h.canvas).size(), endScreen.size());
    QCOMPARE(journal.waiting(), 0);
    QStringList pupils;
    // Tom typed 1 three times and the right choices are 2, 1 and 3, hence FVF; Léa's 2, 1, 3 gives
    // VVV.
    for (const RunRecord& r : recordsIn(folder)) pupils << r.pupil + u' ' + r.followUp;
    pupils.sort();  // both started at 09:00:00
    QCOMPARE(pupils, (QStringList{"Léa VVV", "Tom FVF"}));
}

void RunJournalTest::wrappedLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("width");
    QTest::addColumn<QStringList>("lines");
    // The test's measures: ten pixels a character.
    QTest::newRow("fits") << "Tout va bien." << 310.0 << QStringList{"Tout va bien."};
    // This text has 31 characters, 310 pixels: a line as wide as the limit is not broken.
    QTest::newRow("fits exactly") << "Ces résultats n'ont pas pu être" << 310.0
                                  << QStringList{"Ces résultats n'ont pas pu être"};
    // The first line has 22 characters; « prochains, » and its space would make 33, over the 31
    // allowed.
    QTest::newRow("at spaces")
        << "Ils le seront avec les prochains, si le programme n'est pas fermé d'ici là." << 310.0
        << QStringList{"Ils le seront avec les", "prochains, si le programme",
                       "n'est pas fermé d'ici là."};
    // Twenty characters a line. A word too long for one line starts on a new line, though « /mnt/
    // » would have fitted after the «, and is then cut after the last slash that fits. The second
    // part fills its 20 characters exactly.
    QTest::newRow("a path after a slash")
        << "Le dossier « /mnt/partage/classe-cm1/resultats » est introuvable." << 200.0
        << QStringList{"Le dossier «", "/mnt/partage/", "classe-cm1/resultats",
                       "» est introuvable."};
    QTest::newRow("a word with no slash")
        << "Anticonstitutionnellement" << 100.0 << QStringList{"Anticonsti", "tutionnell", "ement"};
    // Cutting after the first slash would leave it alone on a line, so the word is cut by width
    // instead.
    QTest::newRow("a leading slash only")
        << "/abcdefghijkl" << 50.0 << QStringList{"/abcd", "efghi", "jkl"};
    QTest::newRow("spaces run together") << "  un   deux  " << 310.0 << QStringList{"un deux"};
    // An empty text gives one empty line, not an empty list.
    QTest::newRow("nothing") << "" << 310.0 << QStringList{QString()};
}

void RunJournalTest::wrappedLines() {
    QFETCH(QString, text);
    QFETCH(double, width);
    QFETCH(QStringList, lines);
    FixedMeasures measures;
    // The namespace is spelled out because this slot has the same name and would hide the function
    // under test.
    QCOMPARE(results::wrappedLines(measures, QFont(), text, width), lines);
}

void RunJournalTest::teacherToldAtSignIn() {
    QTemporaryDir share;
    const QString folder = share.filePath(QStringLiteral("resultats"));
    RunJournal journal(folder);
    // No text or pupil is needed: the hook is called directly and the teacher's flag is set by
    // hand.
    Harness h;

    // A pupil is never told.
    afterSignIn(h.context, journal);
    QVERIFY(h.window.messages().isEmpty());

    h.state.teacherSignedIn = true;
    afterSignIn(h.context, journal);
    QCOMPARE(h.window.messages(),
             QStringList{QStringLiteral("Le dossier des résultats « %1 » est introuvable (un "
                                        "partage réseau débranché ?).\rLes résultats des élèves ne "
                                        "peuvent pas y être enregistrés.")
                             .arg(folder)});
    QCOMPARE(h.window.dialogs.last().title, QStringLiteral("Olmaro: résultats"));

    // Once it is there and writable, the teacher's sign-in is quiet.
    QVERIFY(QDir().mkpath(folder));
    // The same journal object now finds the folder, so the check is made afresh at each sign-in.
    // The count of 1 below is the earlier box.
    afterSignIn(h.context, journal);
    QCOMPARE(h.window.messages().size(), 1);
    QVERIFY(filesIn(folder).isEmpty());  // the probe leaves nothing behind
}

// Permissions do not stop root: the teacher's sign-in runs in a child that gave its rights up,
// and sends back the messages it was shown.
void RunJournalTest::readOnlyFolderToldAtSignIn() {
    QTemporaryDir share;
    // QTemporaryDir makes its directory for the owner alone. Others need to pass through it, or
    // the child, under another user, could not reach the folder and would be told something else.
    QVERIFY(QFile::setPermissions(share.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                    QFile::ExeOwner | QFile::ReadOther |
                                                    QFile::ExeOther));
    const QString folder = share.filePath(QStringLiteral("resultats"));
    QVERIFY(QDir().mkdir(folder));
    // Readable and open to all but writable by nobody, so the folder is found and only writing
    // fails. Without root, the owner is stopped too.
    QVERIFY(QFile::setPermissions(
        folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    int fds[2];
    QCOMPARE(::pipe(fds), 0);
    // The child has its own copy of memory, so what its window was shown can come back only
    // through the pipe.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        // The group goes first: once the user is no longer root, setgid would be refused. The
        // child leaves with _exit so that it neither removes the parent's temporary directories
        // nor runs the rest of the tests; 2 means the rights could not be given up, 3 that the
        // message was not fully sent.
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        RunJournal journal(folder);
        Harness h;
        h.state.teacherSignedIn = true;
        afterSignIn(h.context, journal);
        const QByteArray shown = h.window.messages().join(u'|').toUtf8();
        ::_exit(::write(fds[1], shown.constData(), size_t(shown.size())) == shown.size() ? 0 : 3);
    }
    ::close(fds[1]);
    // The read loop ends only when no write end is open, which is why the parent has closed its
    // own. Reading before waitpid also keeps a long message from blocking the child on a full
    // pipe.
    QByteArray shown;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) shown.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QCOMPARE(QString::fromUtf8(shown),
             QStringLiteral("Le dossier des résultats « %1 » n'accepte pas l'écriture : vous "
                            "n'avez pas le droit d'y accéder.\rLes résultats des élèves ne "
                            "peuvent pas y être enregistrés.")
                 .arg(folder));
    // The owner can write again before QTemporaryDir removes the tree.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// QFont needs a GUI application, which QTEST_GUILESS_MAIN would not create.
QTEST_MAIN(RunJournalTest)
#include "tst_runjournal.moc"
