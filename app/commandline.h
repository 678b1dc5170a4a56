#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "files/outcome.h"

namespace olmaro {

// What the command line asks for.
struct Command {
    enum class Action {
        Run,                 // open the window
        Help,                // print the usage and stop
        Version,             // print the version and stop
        SetTeacherPassword,  // store the teacher's password and stop, with no window
        ResultsCsv,          // print the class's results as a spreadsheet file, with no window
        Check,               // check the library (or the paths given) and stop
        Import,              // import a question bank into a question file and stop
        Export,              // write a question file as a question bank and stop
    };
    Action action = Action::Run;
    QStringList paths;    // for Check: what to check (empty: the configured library)
    QString input;        // for Import: the bank; for Export: the question file
    QString output;       // for Import: the question file; for Export: the bank (empty: stdout)
    QString format;       // "gift" or "aiken"; for Import, empty: guessed from the bank
    bool force = false;   // for Import: replace an existing question file
    bool system = false;  // for SetTeacherPassword: the classroom-wide settings file
    // For ResultsCsv: --text NAME and --since JJ/MM/AAAA, empty or null when not given.
    QString resultsText;
    QDate resultsSince;
    bool resultsQuestions = false;  // --questions: a line per question instead of per run
};

// The command, or, for an unknown option, a stray argument or options that do not go together,
// what was wrong, in French (the usage follows it on stderr, with status 2).
using CommandLine = Outcome<Command>;

// Reads the arguments after the program's name. The toolkit's own options (-platform, -style,
// -display, ...) are let through for the window to take.
CommandLine parseCommandLine(const QStringList& arguments);

// The text of --help, ending with a line end.
QString usageText();
// The text of --version: "olmaro 3.0.0" and a line end.
QString versionText();

}  // namespace olmaro
