/*
 * Implements vendara-admin's account subcommand. runAccountCommand parses the options with
 * CommandLine and checks the positional words against the four command forms. It then opens the
 * account store from the configuration. list and remove work directly on that store. add and
 * passwd first get a password, either typed twice at the terminal with echo off or taken from a
 * file's first line, check it with AccountRules, and then store it. The exit status is 0 for
 * success or help, 2 for a usage or name error, and 1 for any other failure. Password bytes are
 * zeroed with explicit_bzero once they are no longer needed.
 */
#include "admin/AccountCommands.h"

#include "admin/CommandLine.h"
#include "model/AccountRules.h"
#include "model/AccountStore.h"
#include "model/Configuration.h"
#include "store/AccountStoreFactory.h"

#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <fcntl.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

namespace vendara {

namespace {

const char *Usage =
    "Usage: vendara-admin account add NAME [--password-file FILE]\n"
    "       vendara-admin account passwd NAME [--password-file FILE]\n"
    "       vendara-admin account remove NAME\n"
    "       vendara-admin account list\n"
    "\n"
    "Doctor accounts for the login screen. The password is read from the terminal without\n"
    "echo, or from the first line of FILE (\"-\" reads standard input). A NAME has 1 to 64\n"
    "characters and no spaces or control characters; a password has 1 to 1024 bytes.\n";

// explicit_bzero is used because, unlike memset, the compiler may not drop it even though the
// buffer is not read afterwards.
void wipe(QByteArray &bytes) {
    if (!bytes.isEmpty()) {
        explicit_bzero(bytes.data(), size_t(bytes.size()));
    }
    bytes.clear();
}

void printError(const QString &text) {
    QTextStream(stderr) << "vendara-admin account: " << text << '\n';
}

// The first line of the file, without its line end.
bool readPasswordFile(const QString &path, QByteArray *password, QString *error) {
    QFile file;
    // The comma expression sets the file name and opens the file in one branch of the conditional.
    // "-" wraps the already open standard input.
    const bool opened = path == QLatin1String("-")
                            ? file.open(stdin, QIODevice::ReadOnly)
                            : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        *error = QStringLiteral("cannot read the password file %1").arg(path);
        return false;
    }
    // One byte more than a password may have (and its line end): a longer one is refused,
    // never cut short.
    QByteArray content = file.readLine(AccountRules::MaxPasswordBytes + 3);
    // Every trailing '\n' or '\r' is removed, so both LF and CRLF line ends give the bare
    // password.
    while (content.endsWith('\n') || content.endsWith('\r')) {
        content.chop(1);
    }
    *password = content;
    wipe(content);
    return true;
}

// One line from the terminal with echo off.
bool readHidden(int fd, const char *prompt, QByteArray *line) {
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios saved{};
    if (tcgetattr(fd, &saved) != 0) {
        return false;
    }
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    // TCSAFLUSH applies the no-echo mode only after pending output is written, and it drops input
    // typed before the prompt.
    tcsetattr(fd, TCSAFLUSH, &quiet);
    // One byte more than a password may have: a longer one is refused, never cut short.
    QByteArray buffer(AccountRules::MaxPasswordBytes + 1, '\0');
    qsizetype length = 0;
    char c;
    bool ok = false;
    // Reading continues past the buffer's capacity until the line end, so excess characters are
    // consumed and discarded rather than left on the terminal. End of input without a line end
    // returns false.
    while (::read(fd, &c, 1) == 1) {
        if (c == '\n' || c == '\r') {
            ok = true;
            break;
        }
        if (length < buffer.size()) {
            buffer[length++] = c;
        }
    }
    // The saved terminal mode is restored before anything else happens, whether or not a line end
    // was read.
    tcsetattr(fd, TCSAFLUSH, &saved);
    std::fputs("\n", stderr);
    *line = QByteArray(buffer.constData(), length);
    wipe(buffer);
    return ok;
}

bool readPasswordFromTerminal(QByteArray *password, QString *error) {
    // The controlling terminal is opened directly, so prompting still works when standard input is
    // redirected.
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || !isatty(fd)) {
        if (fd >= 0) {
            ::close(fd);
        }
        *error = QStringLiteral("no terminal to ask for the password: use --password-file FILE");
        return false;
    }
    QByteArray first, second;
    // The second prompt is shown only if the first read ended with a line end.
    bool ok = readHidden(fd, "Password: ", &first) && readHidden(fd, "Repeat password: ", &second);
    ::close(fd);
    if (ok && first != second) {
        *error = QStringLiteral("the passwords do not match");
        ok = false;
    } else if (!ok) {
        *error = QStringLiteral("no password was entered");
    }
    if (ok) {
        *password = first;
    }
    wipe(first);
    wipe(second);
    return ok;
}

} // namespace

int runAccountCommand(const QStringList &args, const Configuration &configuration) {
    const QString PasswordFile = QStringLiteral("password-file");
    CommandLine line({}, {{PasswordFile, QStringLiteral("FILE"),
                           QStringLiteral("--password-file needs a FILE")}});
    const bool parsed = line.parse(args);
    if (line.wantsHelp()) {
        QTextStream(stdout) << Usage;
        return 0;
    }
    if (!parsed) {
        // An unknown option also prints the usage; other parse errors print only their message.
        if (line.unknownWord().isEmpty()) {
            printError(line.error());
        } else {
            printError(QStringLiteral("unknown option %1").arg(line.unknownWord()));
            QTextStream(stderr) << Usage;
        }
        return 2;
    }
    const QStringList words = line.positional();
    const QString passwordFile = line.value(PasswordFile);
    const QString command = words.value(0);
    const bool needsName = command == QLatin1String("add") || command == QLatin1String("passwd") ||
                           command == QLatin1String("remove");
    // add, passwd and remove need exactly one name, and list takes none. For example, "account
    // add" alone prints the usage and exits with 2.
    if (!(needsName && words.size() == 2) &&
        !(command == QLatin1String("list") && words.size() == 1)) {
        QTextStream(stderr) << Usage;
        return 2;
    }

    if (command == QLatin1String("add")) {
        // The name is checked before the store is opened, so an invalid name fails without
        // touching the store. passwd and remove take any name.
        if (const auto refused = AccountRules::checkName(words[1])) {
            printError(*refused);
            return 2;
        }
    }

    QString error;
    std::unique_ptr<AccountStore> accounts = openAccountStore(configuration, &error);
    if (!accounts) {
        printError(error);
        return 1;
    }
    if (command == QLatin1String("list")) {
        const QStringList names = accounts->accountNames(&error);
        if (!error.isEmpty()) {
            printError(error);
            return 1;
        }
        QTextStream out(stdout);
        for (const QString &name : names) {
            out << name << '\n';
        }
        return 0;
    }
    const QString name = words[1];
    if (command == QLatin1String("remove")) {
        if (!accounts->removeAccount(name, &error)) {
            printError(error);
            return 1;
        }
        return 0;
    }
    // The account is confirmed to exist before the password prompt, so no one types a password for
    // an account that is not there. Errors from this listing are ignored, so a failed listing
    // reports the name as missing.
    if (command == QLatin1String("passwd") && !accounts->accountNames(nullptr).contains(name)) {
        printError(QStringLiteral("there is no account named \"%1\"").arg(name));
        return 1;
    }
    QByteArray password;
    bool read = passwordFile.isEmpty() ? readPasswordFromTerminal(&password, &error)
                                       : readPasswordFile(passwordFile, &password, &error);
    if (read) {
        // The rules apply to both sources, so a password that is empty or too long is refused
        // whether it was typed or read from a file.
        if (const auto refused = AccountRules::checkPassword(password)) {
            error = *refused;
            read = false;
        }
    }
    if (!read) {
        wipe(password);
        printError(error);
        return 1;
    }
    const bool done = command == QLatin1String("add")
                          ? accounts->addAccount(name, password, &error)
                          : accounts->setPassword(name, password, &error);
    // The password is wiped as soon as the store call returns, before any error is reported.
    wipe(password);
    if (!done) {
        printError(error);
        return 1;
    }
    return 0;
}

} // namespace vendara
