// Peak resident memory of the application signed in and showing a day of 10,000
// appointments, the day view filled and scrolled to its end, read from outside the process
// (/proc/<pid>/status, VmHWM) once the process says the day is on screen.
//
// One program, two roles: run plainly it is the driver (it builds the store and the doctor's
// account in a folder of its own, starts itself as the application and prints the row
// "figure|value|aim"); run with --app it is the application: what `vendara`'s main() does,
// then the login typed in as the doctor would, then the day scrolled to its end.

#include "BenchData.h"

#include "app/AppDelegate.h"
#include "appointments/DayViewController.h"
#include "model/Configuration.h"
#include "platform/base/AllocatorTuning.h"
#include "platform/base/Console.h"
#include "platform/ui/ButtonDimming.h"
#include "platform/ui/KeyboardNotifications.h"
#include "platform/ui/Style.h"
#include "platform/ui/Window.h"
#include "platform/ui/lists/TableView.h"
#include "store/AccountStoreFactory.h"
#include "store/sqlite/SqliteDocumentStore.h"
#include "views/AppStyleSheet.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <functional>
#include <memory>

using namespace vendara;

namespace {

// Number of appointments written to the store, and the least number of rows the application's day
// view must hold before it reports that it is ready.
constexpr int Appointments = 10000;
// The aim is kept in KiB, the unit /proc status reports, so 150 * 1024 KiB divides back to "under
// 150 MB" in the printed row.
constexpr qint64 AimKiB = 150 * 1024;
// The driver creates the account under this name and password, and the application types the same
// pair into the login screen, so the two roles must agree on both values.
const char *const Doctor = "dr.memory";
const char *const Password = "correct horse battery";
// First column of every row the driver prints, whether the run succeeded or failed.
const char *const Figure = "peak resident memory, signed in, day of 10,000 appointments shown";

// Lets queued events, timers and signals run in slices of at most 20 ms between checks of done. It
// returns true at once if done already holds, and false once ms milliseconds pass without done
// becoming true.
bool waitUntil(const std::function<bool()> &done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// ---- the application ----

int runApplication(int argc, char **argv) {
    // Called before any Qt object is built, so every allocation the measurement later counts
    // happens under the same allocator setting.
    vendara::keepFreedMemoryForReuse();
    QApplication::setApplicationName(QStringLiteral("Vendara Doctor"));
    QApplication::setOrganizationName(QStringLiteral("Vendara"));
    QApplication application(argc, argv);
    Style::install(application, AppStyleSheet); // screens look as in the app
    ButtonDimming::install(application);
    Keyboard::install(application);
    Configuration::useAsApplicationSettings();
    Console::setLogFile(Configuration().value(QStringLiteral("log")));

    AppDelegate delegate;
    QString error;
    // A launch failure exits with 1 and a message on stderr. When no "ready" arrives, the driver
    // prints the last stderr line as the reason.
    if (!delegate.didFinishLaunching(&error)) {
        std::fprintf(stderr, "launch: %s\n", qPrintable(error));
        return 1;
    }
    Window *window = delegate.window();
    QLineEdit *name = nullptr;
    QLineEdit *password = nullptr;
    QPushButton *logIn = nullptr;
    // The login screen may appear only after some events have run, so each pass scans the window
    // again. Later matches replace password and logIn, while name keeps the first visible field
    // that is not in password mode. The result of the wait is ignored, and only logIn is checked
    // below.
    waitUntil(
        [&] {
            const auto fields = window->findChildren<QLineEdit *>();
            for (QLineEdit *field : fields) {
                if (field->isVisible() && field->echoMode() == QLineEdit::Password) {
                    password = field;
                } else if (field->isVisible() && !name) {
                    name = field;
                }
            }
            for (QPushButton *button : window->findChildren<QPushButton *>()) {
                if (button->isVisible() &&
                    button->text().contains(QStringLiteral("Log"), Qt::CaseInsensitive)) {
                    logIn = button;
                }
            }
            return name && password && logIn;
        },
        10000);
    if (!logIn) {
        std::fprintf(stderr, "no login screen\n");
        return 1;
    }
    // click() emits the button's clicked signal, so the login takes the same path a press would.
    name->setText(QString::fromLatin1(Doctor));
    password->setText(QString::fromLatin1(Password));
    logIn->click();

    DayViewController *day = nullptr;
    // Waits up to two minutes for a visible day view whose first section holds at least
    // Appointments rows. numberOfSections is checked first so that numberOfRows(0) is never asked
    // of a table with no sections.
    const bool filled = waitUntil(
        [&] {
            day = window->findChild<DayViewController *>();
            return day && day->isVisible() && day->dataTableView->numberOfSections() > 0 &&
                   day->dataTableView->numberOfRows(0) >= Appointments;
        },
        120000);
    if (!filled) {
        // Reports the rows of section 0, or -1 when no day view or no section exists yet.
        std::fprintf(stderr, "the day view did not fill (%d rows)\n",
                     day && day->dataTableView->numberOfSections() > 0
                         ? day->dataTableView->numberOfRows(0)
                         : -1);
        return 1;
    }
    // Down to the end, a screenful at a time, as a doctor flicking through the day would.
    QScrollBar *scroll = day->dataTableView->verticalScrollBar();
    // Each step moves one page, and processEvents lets the table lay out and create cells for the
    // rows now in sight. setValue clamps at maximum, so the last step lands exactly on the end and
    // the loop stops.
    while (scroll->value() < scroll->maximum()) {
        scroll->setValue(scroll->value() + scroll->pageStep());
        QCoreApplication::processEvents();
    }
    // Photos of the rows in sight load on workers; let them arrive.
    QEventLoop settle;
    // The 1.5 s wait runs an event loop rather than sleeping, so results that finish on other
    // threads are delivered into the view.
    QTimer::singleShot(1500, &settle, &QEventLoop::quit);
    settle.exec();
    // VENDARA_BENCH_SHOT names a PNG to keep the screen in, to see what was measured.
    const QString shot = qEnvironmentVariable("VENDARA_BENCH_SHOT");
    if (!shot.isEmpty()) {
        // grab renders the window's widgets even under the offscreen platform the driver selects.
        window->grab().save(shot);
    }
    // The driver looks for this word on stdout. A pipe makes stdout block-buffered, so without the
    // flush the word could sit in the buffer until the driver's wait ran out.
    std::printf("ready\n");
    std::fflush(stdout);
    // Stays as it is until the driver has read its figures and closes the input.
    QFile input;
    // readAll blocks until end of input, which comes when the driver closes the channel after
    // reading /proc. No events run meanwhile, so memory stays as it was measured.
    input.open(stdin, QIODevice::ReadOnly);
    input.readAll();
    delegate.willTerminate();
    return 0;
}

// ---- the driver ----

QStringList writePhotos(const QString &dir) {
    QStringList addresses;
    // Writes six solid 240x240 PNGs with hues 0, 60, …, 300 and returns their file URLs.
    // Appointments reuse them in turn.
    for (int i = 0; i < 6; ++i) {
        QImage photo(240, 240, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv(i * 60, 90, 220));
        const QString path = QDir(dir).filePath(QStringLiteral("patient%1.png").arg(i));
        photo.save(path);
        addresses.append(QUrl::fromLocalFile(path).toString());
    }
    return addresses;
}

bool fillStore(const QString &path, const QStringList &photos) {
    QString error;
    auto store = SqliteDocumentStore::open(path, &error);
    if (!store) {
        std::fprintf(stderr, "store: %s\n", qPrintable(error));
        return false;
    }
    // Appointment i starts i * 5 seconds after 7:00 today. Appointment 9999 therefore starts at
    // 20:53:15, takes photos[9999 % 6] = photos[3], and gets the id "a09999" (five digits,
    // zero-padded).
    const QDateTime start(QDate::currentDate(), QTime(7, 0));
    int pending = 0;
    bool failed = false;
    QEventLoop loop;
    for (int i = 0; i < Appointments; ++i) {
        Value::Map fields = bench::appointmentFields(i, start.addSecs(i * 5));
        fields["patient_image"] = Value(photos[i % photos.size()]);
        // All writes are issued without waiting. Each completion lowers pending, records any error
        // in failed, and the last completion quits the loop, so exec returns once every write has
        // answered.
        ++pending;
        store->set(store->document(QStringLiteral("appointments"),
                                   QStringLiteral("a%1").arg(i, 5, 10, QLatin1Char('0'))),
                   fields, DocumentStore::SetMode::Replace, [&](const StoreError *writeError) {
                       failed |= writeError != nullptr;
                       if (--pending == 0) {
                           loop.quit();
                       }
                   });
    }
    loop.exec();
    return !failed;
}

qint64 statusKiB(qint64 pid, const QByteArray &key) {
    // Finds the line "key:" and returns its first number. For example, "VmHWM:\t  123456 kB"
    // yields 123456. It returns -1 when the file cannot be opened, as after the process has
    // exited, or when no line carries the key.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':')) {
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

int runDriver(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    // The temporary folder holds the store and the account, so only its owner may read, write or
    // enter it.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString config = dir.filePath(QStringLiteral("config/vendara.conf"));
    const QString data = dir.filePath(QStringLiteral("data"));
    QDir().mkpath(dir.filePath(QStringLiteral("config")));
    QDir().mkpath(data);
    QDir().mkpath(dir.filePath(QStringLiteral("photos")));
    const QString storePath = QDir(data).filePath(QStringLiteral("memory-day.sqlite"));
    // Set in the driver's own environment before systemEnvironment() is copied below, so the
    // started application inherits the same config, data folder and store address.
    qputenv("VENDARA_CONFIG", config.toUtf8());
    qputenv("VENDARA_DATA_DIR", data.toUtf8());
    qputenv("VENDARA_STORE", (QStringLiteral("sqlite:") + storePath).toUtf8());
    if (!fillStore(storePath, writePhotos(dir.filePath(QStringLiteral("photos"))))) {
        // Every failure still prints a row, with the reason in the value column and an empty aim,
        // and exits with 0.
        std::printf("%s|failed: the store could not be filled|\n", Figure);
        return 0;
    }
    {
        QString error;
        auto accounts = openAccountStore(Configuration(config), &error);
        if (!accounts ||
            !accounts->addAccount(QString::fromLatin1(Doctor), QByteArray(Password), &error)) {
            std::printf("%s|failed: account: %s|\n", Figure, qPrintable(error));
            return 0;
        }
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // offscreen lets the application run without a display. XDG_RUNTIME_DIR points into the
    // private folder.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    QProcess app;
    app.setProcessEnvironment(env);
    // Keeping the channels apart means "ready" is searched for only in stdout, and stderr stays
    // whole for the failure reason.
    app.setProcessChannelMode(QProcess::SeparateChannels);
    app.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--app")});
    QByteArray seen;
    // stdout is gathered across reads because "ready" may arrive in pieces. Each wait lasts up to
    // three minutes, and it also ends when the process exits.
    while (!seen.contains("ready")) {
        if (!app.waitForReadyRead(180000)) {
            const QByteArray why = app.readAllStandardError().trimmed().split('\n').last();
            std::printf("%s|failed: %s|\n", Figure, why.isEmpty() ? "no answer" : why.constData());
            app.kill();
            app.waitForFinished(5000);
            return 0;
        }
        seen += app.readAllStandardOutput();
    }
    // Both figures are read while the application is blocked on its input. VmHWM is the peak
    // resident size and VmRSS the current one. They must be read before closeWriteChannel, after
    // which the process exits and its /proc entry goes away.
    const qint64 peak = statusKiB(app.processId(), "VmHWM");
    const qint64 now = statusKiB(app.processId(), "VmRSS");
    app.closeWriteChannel();
    // The application gets ten seconds to shut down after its input closes, and is then killed.
    if (!app.waitForFinished(10000)) {
        app.kill();
        app.waitForFinished(5000);
    }
    std::printf("%s|%.1f MB (now %.1f MB)|under %lld MB\n", Figure, peak / 1024.0, now / 1024.0,
                AimKiB / 1024);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    // --app anywhere among the arguments selects the application role. The driver starts itself
    // with exactly that argument.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--app") == 0) {
            return runApplication(argc, argv);
        }
    }
    return runDriver(argc, argv);
}
