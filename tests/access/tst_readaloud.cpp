// Read-aloud: what the key reads, and the key's stop-and-go with a voice that is slow to get
// ready, through a voice double that records what it was asked to say.

#include <QSignalSpy>
#include <QTest>

#include "access/readaloud.h"

using namespace olmaro;

namespace {

// Records every request; the test decides when the voice is ready or fails.
class FakeVoice : public Voice {
    Q_OBJECT

public:
    using Voice::Voice;
    // Only counts and does not report ready, so the reader stays in its getting-ready state until
    // the test emits ready() or unavailable().
    void prepare() override { ++prepared; }
    // Speech starts at once but never ends by itself: the test emits speakingFinished() when it
    // wants the reading to be over.
    void say(const QString& text) override {
        said.append(text);
        emit speakingStarted();
    }
    // Emits nothing, so a reader that turns inactive after a stop has done so without waiting for
    // the voice to confirm.
    void stop() override { ++stops; }

    int prepared = 0;
    int stops = 0;
    QStringList said;
};

}  // namespace

// Each test hands ReadAloud a function that creates the voice and keeps a pointer to the double it
// made. Through that pointer the test plays the engine's part by emitting the voice's signals, and
// everything runs in one thread, so a reaction can be checked on the next line.
class ReadAloudTest : public QObject {
    Q_OBJECT

private slots:
    void textToRead_data();
    void textToRead();
    void readsQuestionWithNumberedChoices();
    void firstPressCreatesVoiceAndReadsWhenReady();
    void pressWhileReadingStops();
    void pressWhileGettingReadyCancels();
    void unavailableVoiceSaysWhy();
    void emptyTextCreatesNoVoice();
};

// The sentence has 31 characters and a selection's end is exclusive: 3 to 9 is "castor", and a
// cursor at 20 stands just before "un".
void ReadAloudTest::textToRead_data() {
    QTest::addColumn<int>("selectionStart");
    QTest::addColumn<int>("selectionEnd");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("expected");
    // "Le castor construit un barrage." : the selection, or the rest from the cursor.
    QTest::newRow("selection") << 3 << 9 << 9 << "castor";
    // Start and end may come in either order: 9 and 3 give the same word as 3 and 9.
    QTest::newRow("selection made backwards") << 9 << 3 << 3 << "castor";
    QTest::newRow("no selection, cursor at start")
        << 0 << 0 << 0 << "Le castor construit un barrage.";
    QTest::newRow("no selection, cursor inside") << 20 << 20 << 20 << "un barrage.";
    QTest::newRow("cursor at end") << 31 << 31 << 31 << "";
    // Positions beyond the 31 characters give an empty text instead of reading out of range.
    QTest::newRow("positions past the end") << 40 << 50 << 50 << "";
}

void ReadAloudTest::textToRead() {
    QFETCH(int, selectionStart);
    QFETCH(int, selectionEnd);
    QFETCH(int, cursor);
    QFETCH(QString, expected);
    // The namespace is needed here: inside the class the plain name would find this test method,
    // not the function under test.
    QCOMPARE(olmaro::textToRead(QStringLiteral("Le castor construit un barrage."), selectionStart,
                                selectionEnd, cursor),
             expected);
}

// Choices are numbered from 1. A dot is added where a text has no closing mark, as after "Que
// mange le castor", while "Des poissons !" keeps its own. No line break follows the last choice.
void ReadAloudTest::readsQuestionWithNumberedChoices() {
    const AnswerPrompt prompt{QStringLiteral("Que mange le castor"),
                              {QStringLiteral("De l'écorce"), QStringLiteral("Des poissons !")}};
    QCOMPARE(questionToRead(prompt), QStringLiteral("Que mange le castor.\n"
                                                    "Réponse 1 : De l'écorce.\n"
                                                    "Réponse 2 : Des poissons !"));
}

// The voice is created by the first press, not with the reader. The reader is active from that
// press on, while the text waits, until the voice reports that it has finished.
void ReadAloudTest::firstPressCreatesVoiceAndReadsWhenReady() {
    int created = 0;
    FakeVoice* voice = nullptr;
    ReadAloud reader([&](QObject* parent) {
        ++created;
        voice = new FakeVoice(parent);
        return voice;
    });
    QCOMPARE(created, 0);
    QVERIFY(reader.voice() == nullptr);

    reader.toggle(QStringLiteral("Le castor."));
    QCOMPARE(created, 1);
    QCOMPARE(voice->prepared, 1);
    QVERIFY(reader.isActive());
    QVERIFY(voice->said.isEmpty());  // not before the voice is ready

    emit voice->ready();
    QCOMPARE(voice->said, QStringList{QStringLiteral("Le castor.")});
    emit voice->speakingFinished();
    QVERIFY(!reader.isActive());

    // The second reading uses the same voice at once.
    reader.toggle(QStringLiteral("Le barrage."));
    QCOMPARE(created, 1);
    QCOMPARE(voice->prepared, 1);
    // No second ready() was emitted: a voice that has become ready stays so, and the new text is
    // passed on within toggle().
    QCOMPARE(voice->said,
             (QStringList{QStringLiteral("Le castor."), QStringLiteral("Le barrage.")}));
}

// The second press stops instead of reading again, even with the same text, so only one request is
// recorded.
void ReadAloudTest::pressWhileReadingStops() {
    FakeVoice* voice = nullptr;
    ReadAloud reader([&](QObject* parent) { return voice = new FakeVoice(parent); });
    // Attached before the first press so that it sees both changes, on and then off. The second
    // one's argument is checked below.
    QSignalSpy active(&reader, &ReadAloud::activeChanged);
    reader.toggle(QStringLiteral("Un texte."));
    emit voice->ready();
    reader.toggle(QStringLiteral("Un texte."));
    QCOMPARE(voice->stops, 1);
    QCOMPARE(voice->said.size(), 1);
    QVERIFY(!reader.isActive());
    QCOMPARE(active.size(), 2);
    QCOMPARE(active.at(1).at(0).toBool(), false);
}

void ReadAloudTest::pressWhileGettingReadyCancels() {
    FakeVoice* voice = nullptr;
    ReadAloud reader([&](QObject* parent) { return voice = new FakeVoice(parent); });
    reader.toggle(QStringLiteral("Premier."));
    reader.toggle(QStringLiteral("Premier."));  // changed my mind before the voice was ready
    QVERIFY(!reader.isActive());
    // The voice becomes ready after the cancel. The waiting text must be gone by then, or it would
    // be read although nobody wants it any more.
    emit voice->ready();
    QVERIFY(voice->said.isEmpty());
    QVERIFY(!reader.isActive());
    // Asked again while still getting ready: read once ready, never prepared twice.
    reader.toggle(QStringLiteral("Deuxième."));
    // ready() has already arrived above, so the text is said within toggle() and no further signal
    // is needed.
    QCOMPARE(voice->said, QStringList{QStringLiteral("Deuxième.")});
    QCOMPARE(voice->prepared, 1);
}

// A failure while getting ready ends the waiting reading, and the voice's own reason is kept for
// display. Later presses then do nothing: no text reaches the voice and the reader stays inactive.
void ReadAloudTest::unavailableVoiceSaysWhy() {
    FakeVoice* voice = nullptr;
    ReadAloud reader([&](QObject* parent) { return voice = new FakeVoice(parent); });
    QSignalSpy availability(&reader, &ReadAloud::availabilityChanged);
    reader.toggle(QStringLiteral("Un texte."));
    emit voice->unavailable(QStringLiteral("Aucune voix française n'est installée."));
    QVERIFY(!reader.isActive());
    QVERIFY(!reader.isAvailable());
    QCOMPARE(reader.unavailableReason(), QStringLiteral("Aucune voix française n'est installée."));
    QCOMPARE(availability.size(), 1);
    QCOMPARE(availability.at(0).at(0).toBool(), false);
    reader.toggle(QStringLiteral("Un texte."));
    QVERIFY(voice->said.isEmpty());
    QVERIFY(!reader.isActive());

    // No voice at all (the engine is missing) is said the same way.
    ReadAloud none([](QObject*) { return nullptr; });
    // The creating function is first called here, so the missing voice is noticed at the press.
    // The reason must not be empty, but its wording is left open.
    none.toggle(QStringLiteral("Un texte."));
    QVERIFY(!none.isAvailable());
    QVERIFY(!none.unavailableReason().isEmpty());
}

// A text of blanks and line breaks counts as empty, and this is checked before the voice is
// created, so such a press does not start an engine.
void ReadAloudTest::emptyTextCreatesNoVoice() {
    int created = 0;
    ReadAloud reader([&](QObject* parent) {
        ++created;
        return new FakeVoice(parent);
    });
    reader.toggle(QStringLiteral("  \n "));
    QCOMPARE(created, 0);
    QVERIFY(!reader.isActive());
}

// No widget is used, only objects and signals, so a core application is enough and no display is
// needed.
QTEST_GUILESS_MAIN(ReadAloudTest)
#include "tst_readaloud.moc"
