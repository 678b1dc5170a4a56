// The floor of a command: the smallest Qt Core program that prints a line, as « olmaro
// --version » does; given files or folders, it also reads every file they hold into memory, as
// « --import » reads a bank and « --check » reads a library.
//
//   olmaro_corefloor [PATH...]
#include <cstdio>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace {

qint64 readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return file.readAll().size();
}

}  // namespace

int main(int argc, char** argv) {
    qint64 bytes = 0;
    for (int i = 1; i < argc; ++i) {
        const QString path = QFile::decodeName(argv[i]);
        if (!QFileInfo(path).isDir()) {
            bytes += readAll(path);
            continue;
        }
        QDirIterator files(path, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) bytes += readAll(files.next());
    }
    const QString line = QStringLiteral("Plancher 3.0.0 (%1 octets lus)\n").arg(bytes);
    std::fputs(line.toLocal8Bit().constData(), stdout);
    return 0;
}
