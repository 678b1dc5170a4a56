// Writes records into a folder as fast as it can, for the concurrent writers test:
//   results_write_records FOLDER WRITER COUNT
// Record i of writer w is pupil "w-i". Exits 1 on the first write that fails.
#include <cstdio>

#include <QCoreApplication>
#include <QDateTime>

#include "results/journal.h"

using namespace olmaro::results;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString writer = QString::fromLocal8Bit(argv[2]);
    const int count = QByteArray(argv[3]).toInt();
    // Every writer stamps the same moment, as thirty PCs finishing in the same second do.
    const QDateTime moment(QDate(2026, 3, 2), QTime(10, 30, 0));
    for (int i = 0; i < count; ++i) {
        RunRecord r;
        r.pupil = writer + u'-' + QString::number(i);
        r.textFile = QStringLiteral("conte.txt");
        r.textTitle = QStringLiteral("Le conte");
        r.date = moment.date();
        r.start = QTime(10, 29, 0);
        r.end = moment.time();
        r.workingSeconds = 60;
        r.finished = true;
        r.questionCount = 1;
        r.wrong = 1;
        r.followUp = QStringLiteral("F");
        r.questions = {{QStringLiteral("Qui ?"), QStringLiteral("2"), 2, QStringLiteral("La pie"),
                        1, QStringLiteral("Le loup"), u'F'}};
        const WriteOutcome outcome = writeRecord(folder, r, moment);
        if (!outcome.ok) {
            std::fprintf(stderr, "%s\n", outcome.reason.toLocal8Bit().constData());
            return 1;
        }
    }
    return 0;
}
