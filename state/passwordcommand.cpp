#include "state/passwordcommand.h"

#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>
#include <QVariant>

#include "state/password.h"
#include "state/settings.h"
#include "state/sodium.h"

namespace olmaro {

namespace {

// Longest password accepted, in UTF-8 bytes; a line buffer of fixed size can be wiped for sure.
constexpr std::size_t kMaxPasswordBytes = 1024;

// One password line, wiped when it goes.
struct Secret {
    std::array<char, kMaxPasswordBytes> bytes{};
    std::size_t size = 0;
    ~Secret() { wipeSecret(bytes.data(), bytes.size()); }
};

enum class LineResult { Read, EndOfInput, TooLong };

// Reads one line from input into secret, without its line end ("\n" or "\r\n").
LineResult readLine(std::FILE* input, Secret& secret) {
    secret.size = 0;
    bool tooLong = false;
    bool any = false;
    int c;
    while ((c = std::fgetc(input)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (secret.size < secret.bytes.size())
            secret.bytes[secret.size++] = char(c);
        else
            tooLong = true;
    }
    if (!any) return LineResult::EndOfInput;
    if (tooLong) return LineResult::TooLong;
    if (secret.size > 0 && secret.bytes[secret.size - 1] == '\r') secret.bytes[--secret.size] = 0;
    return LineResult::Read;
}

// The terminal's settings while echo is off, so that a signal can put them back.
struct termios savedTerminal;
volatile std::sig_atomic_t terminalFd = -1;

extern "C" void restoreTerminalAndDie(int signal) {
    if (terminalFd >= 0) tcsetattr(terminalFd, TCSAFLUSH, &savedTerminal);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Turns echo off on a terminal for its lifetime; Ctrl-C or a hang-up still restore it.
class EchoOff {
public:
    explicit EchoOff(int fd) : fd_(fd) {
        if (tcgetattr(fd, &savedTerminal) != 0) return;
        struct termios quiet = savedTerminal;
        quiet.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL);
        struct sigaction action {};
        action.sa_handler = restoreTerminalAndDie;
        sigemptyset(&action.sa_mask);
        terminalFd = fd;
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            sigaction(kSignals[i], &action, &previous_[i]);
        active_ = tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
    }
    ~EchoOff() {
        if (active_) tcsetattr(fd_, TCSAFLUSH, &savedTerminal);
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            sigaction(kSignals[i], &previous_[i], nullptr);
        terminalFd = -1;
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    static constexpr std::array<int, 4> kSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    int fd_;
    bool active_ = false;
    std::array<struct sigaction, 4> previous_{};
};

void say(std::FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

// Asks on a terminal, without echo.
LineResult askQuietly(std::FILE* input, std::FILE* output, const QString& prompt, Secret& secret) {
    EchoOff quiet(fileno(input));
    std::fputs(prompt.toUtf8().constData(), output);
    std::fflush(output);
    const LineResult result = readLine(input, secret);
    // The Enter key was not echoed either.
    std::fputc('\n', output);
    std::fflush(output);
    return result;
}

bool sameSecret(const Secret& a, const Secret& b) {
    return a.size == b.size && sodium() != nullptr &&
           sodium()->memcmp(a.bytes.data(), b.bytes.data(), a.size) == 0;
}

int fail(const QString& reason) {
    say(stderr, reason + QStringLiteral(" Le mot de passe n'a pas été changé."));
    return 1;
}

void wipe(QString& text) {
    if (!text.isEmpty()) wipeSecret(text.data(), std::size_t(text.size()) * sizeof(QChar));
}

// Reads one password: on a terminal, without echo (twice when confirm); otherwise one line.
// Empty text and a message on failure.
QString readPassword(std::FILE* input, std::FILE* output, const QString& prompt, bool confirm,
                     QString* failure) {
    Secret password;
    LineResult result;
    if (isatty(fileno(input))) {
        result = askQuietly(input, output, prompt, password);
        if (confirm && result == LineResult::Read && password.size > 0) {
            Secret again;
            const LineResult second =
                askQuietly(input, output, QStringLiteral("Retapez-le pour confirmer : "), again);
            if (second != LineResult::Read || !sameSecret(password, again)) {
                *failure = QStringLiteral("Les deux saisies ne sont pas identiques.");
                return {};
            }
        }
    } else {
        result = readLine(input, password);
    }

    if (result == LineResult::EndOfInput) {
        *failure = QStringLiteral("Aucun mot de passe n'a été lu.");
        return {};
    }
    if (result == LineResult::TooLong) {
        *failure = QStringLiteral("Le mot de passe est trop long (%1 octets au plus).")
                       .arg(kMaxPasswordBytes);
        return {};
    }
    if (password.size == 0) {
        *failure = QStringLiteral("Le mot de passe ne peut pas être vide.");
        return {};
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(QByteArrayView(password.bytes.data(), qsizetype(password.size)));
    if (utf8.hasError()) {
        wipe(text);
        *failure = QStringLiteral(
            "Le mot de passe contient des caractères illisibles (le texte doit être en UTF-8).");
        return {};
    }
    return text;
}

// The hash stored under the key, as text that QSettings may have cut at its commas.
QByteArray storedHash(const QSettings& store) {
    const QVariant value = store.value(kTeacherPasswordHashKey);
    const QString text = value.typeId() == QMetaType::QStringList
                             ? value.toStringList().join(QLatin1Char(','))
                             : value.toString();
    return text.trimmed().toUtf8();
}

}  // namespace

int runSetTeacherPassword(QSettings& store, std::FILE* input, std::FILE* output) {
    return runSetTeacherPassword(PasswordTarget{store}, input, output);
}

int runSetTeacherPassword(const PasswordTarget& target, std::FILE* input, std::FILE* output) {
    QSettings& store = target.store;
    const QString settingsFile = QDir::toNativeSeparators(store.fileName());
    if (target.system && ::geteuid() != 0)
        return fail(QStringLiteral("Seul l'administrateur (root) peut enregistrer le mot de passe "
                                   "de toute la classe, dans « %1 » : lancez la commande avec "
                                   "sudo.")
                        .arg(settingsFile));
    // Read a value first: QSettings tells a file it cannot read whole only once a value has been
    // read from it; otherwise the file would be rewritten without its unreadable lines, and only
    // then would the failure show.
    (void)store.value(kTeacherPasswordHashKey);
    if (store.status() != QSettings::NoError)
        return fail(QStringLiteral("Le fichier de réglages « %1 » est illisible ou mal formé ; "
                                   "corrigez-le ou déplacez-le d'abord.")
                        .arg(settingsFile));
    // The classroom's password wins over the user's: one set here would never count.
    if (target.classroom && !storedHash(*target.classroom).isEmpty())
        return fail(QStringLiteral("Le mot de passe de l'enseignant est fixé pour toute la classe "
                                   "dans « %1 », et c'est lui qui compte. Pour le changer, "
                                   "lancez en root : olmaro --set-teacher-password --system.")
                        .arg(QDir::toNativeSeparators(target.classroom->fileName())));

    // Changing a password takes the old one; a damaged one can only be replaced. Root replacing
    // the classroom's is not asked for it: root can write that file anyway, and the technician's
    // script that sets the same password on every PC must be able to run again.
    const QByteArray existing = storedHash(store);
    if (!target.system && !existing.isEmpty() && isTeacherPasswordHash(existing)) {
        QString failure;
        QString old =
            readPassword(input, output, QStringLiteral("Mot de passe actuel : "), false, &failure);
        if (old.isEmpty()) return fail(failure);
        const bool right = verifyTeacherPassword(existing, old);
        wipe(old);
        if (!right) return fail(QStringLiteral("Le mot de passe actuel n'est pas le bon."));
    }

    QString failure;
    QString text = readPassword(input, output, QStringLiteral("Mot de passe de l'enseignant : "),
                                true, &failure);
    if (text.isEmpty()) return fail(failure);
    if (hasControlCharacter(text)) {
        wipe(text);
        return fail(
            QStringLiteral("Le mot de passe contient un caractère de contrôle (une "
                           "tabulation, un échappement...) : choisissez-en un sans."));
    }
    const QByteArray hash = hashTeacherPassword(text);
    wipe(text);
    if (hash.isEmpty())
        return fail(
            QStringLiteral("Le calcul de l'empreinte du mot de passe a échoué "
                           "(mémoire insuffisante ?)."));

    store.setValue(kTeacherPasswordHashKey, QString::fromLatin1(hash));
    {
        // The user's file is readable by its owner alone from its first byte on; the classroom's
        // is read by every account.
        const mode_t before = ::umask(target.system ? 022 : 077);
        store.sync();
        ::umask(before);
    }
    const QByteArray local = QFile::encodeName(store.fileName());
    const bool written = store.status() == QSettings::NoError && store.isWritable() &&
                         ::chmod(local.constData(), target.system ? 0644 : 0600) == 0;
    if (!written)
        return fail(QStringLiteral("Impossible d'écrire le fichier de réglages « %1 » "
                                   "(droits d'accès ou disque plein ?).")
                        .arg(settingsFile));

    say(output,
        QStringLiteral("Le mot de passe de l'enseignant est enregistré (seule son empreinte "
                       "argon2id est conservée) dans « %1 ».")
            .arg(settingsFile));
    return 0;
}

}  // namespace olmaro
