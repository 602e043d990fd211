/*
 * Takes window pictures into a directory and checks, for each one, that the named screen is what
 * is actually showing. Each call waits for animations to finish, then walks the controller tree
 * from the key window's root: the top of each navigation stack, the selected tab, and then the
 * presented controllers. It matches the part of the name before the first hyphen against the class
 * names found, or else against the class or object name of any visible widget. Failures are
 * collected and printed, and each picture is written as a PNG and also kept in memory. Once every
 * picture is taken, finish flags identical pictures not declared as twins and returns 1 if any
 * check failed.
 */
#include "ScreenshotRecorder.h"

#include "../platform/ScreenTestSupport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTextStream>

namespace vendara::test {

namespace {

// Drops namespaces, so a class named a::B is compared as B.
QString className(const QObject *object) {
    const QString name = QString::fromLatin1(object->metaObject()->className());
    return name.section(QStringLiteral("::"), -1);
}

struct Shown {
    ViewController *screen;
    bool presented; // above what came before it, rather than inside it
};

// Depth first: each screen, then the subtree of what it contains, then what it presents, so
// entries nearer the end lie higher on screen.
void collect(ViewController *screen, bool presented, QList<Shown> &out) {
    out.append({screen, presented});
    ViewController *inside = nullptr;
    if (auto *navigation = qobject_cast<NavigationController *>(screen)) {
        inside = navigation->topViewController();
    } else if (auto *tabs = qobject_cast<TabBarController *>(screen)) {
        inside = tabs->selectedViewController();
    }
    if (inside) {
        collect(inside, false, out);
    }
    if (ViewController *above = screen->presentedViewController()) {
        collect(above, true, out);
    }
}

QList<Shown> shown() {
    QList<Shown> screens;
    QWidget *window = Window::keyWindow();
    auto *host = qobject_cast<Window *>(window);
    if (host && host->rootViewController()) {
        collect(host->rootViewController(), false, screens);
    }
    return screens;
}

// Any screen not yet appeared, or any navigation stack still animating, keeps the recorder
// waiting.
bool settled(const QList<Shown> &screens) {
    for (const Shown &entry : screens) {
        if (!entry.screen->isAppeared()) {
            return false;
        }
        auto *navigation = qobject_cast<NavigationController *>(entry.screen);
        if (navigation && navigation->isAnimating()) {
            return false;
        }
    }
    return true;
}

// The size is hashed first, so the same bytes in a different shape differ; rows are hashed one by
// one, width × 4 bytes each, because scan lines can carry padding past the pixels.
QByteArray pictureHash(const QImage &image) {
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArray::number(pixels.width()) + 'x' + QByteArray::number(pixels.height()));
    for (int y = 0; y < pixels.height(); ++y) {
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(pixels.constScanLine(y)),
                                    pixels.width() * 4));
    }
    return hash.result();
}

} // namespace

ScreenshotRecorder::ScreenshotRecorder(QString dir)
    : m_dir(std::move(dir)) {
    QDir().mkpath(m_dir);
}

QStringList ScreenshotRecorder::shownScreens() {
    QStringList names;
    for (const Shown &entry : shown()) {
        names.append(className(entry.screen));
    }
    return names;
}

void ScreenshotRecorder::operator()(const QString &name, const ShotExpectation &expect) {
    settle(450); // animations finish
    // The result is ignored: after three seconds the picture is taken anyway, and the checks below
    // report what is off.
    waitUntil([] { return settled(shown()); }, 3000);
    // For "PatientChatViewController-keyboard" the screen is PatientChatViewController; a name
    // without a hyphen is bare.
    const QString screen = name.section(QLatin1Char('-'), 0, 0);
    const bool bareName = !name.contains(QLatin1Char('-'));
    const QList<Shown> screens = shown();
    qsizetype at = -1;
    // Searching from the end picks the last, and so the highest, screen of that class.
    for (qsizetype i = screens.size() - 1; i >= 0 && at < 0; --i) {
        if (className(screens[i].screen) == screen) {
            at = i;
        }
    }
    QWidget *window = Window::keyWindow();
    if (at >= 0) {
        for (qsizetype i = at + 1; i < screens.size(); ++i) {
            const Shown &above = screens[i];
            // Only presented screens can hide the named one: a full-screen one always fails, and
            // any other one fails only when the name states no particular state.
            if (!above.presented) {
                continue; // a page or the top screen inside the named one
            }
            if (above.screen->modalPresentationStyle() == ModalPresentationStyle::FullScreen) {
                fail(QStringLiteral("%1: %2 covers %3").arg(name, className(above.screen), screen));
            } else if (bareName) {
                fail(QStringLiteral("%1: %2 is open above %3; name the state it shows")
                         .arg(name, className(above.screen), screen));
            }
        }
        if (!screens[at].screen->isAppeared()) {
            fail(QStringLiteral("%1: %2 is not shown yet").arg(name, screen));
        }
    } else {
        // Not a screen: a view of that class or object name must be visible in the window.
        bool visible = false;
        // Any single visible match is enough.
        for (QWidget *widget : window ? window->findChildren<QWidget *>() : QList<QWidget *>{}) {
            visible = visible || (widget->isVisible() &&
                                  (className(widget) == screen ||
                                   widget->objectName().compare(screen, Qt::CaseInsensitive) == 0));
        }
        if (!visible) {
            fail(QStringLiteral("%1: %2 is not on screen; shown: %3")
                     .arg(name, screen, shownScreens().join(QStringLiteral(" > "))));
        }
    }
    if (expect.state) {
        if (const QString wrong = expect.state(); !wrong.isEmpty()) {
            fail(QStringLiteral("%1: %2").arg(name, wrong));
        }
    }
    // Stored here so that finish accepts a repeated picture between the two names, in whichever
    // order they were taken.
    if (!expect.samePictureAs.isEmpty()) {
        m_twins.insert(name, expect.samePictureAs);
    }
    const QString path = QDir(m_dir).filePath(name + QStringLiteral(".png"));
    const QImage picture = window ? window->grab().toImage() : QImage();
    if (picture.isNull() || !picture.save(path)) {
        fail(QStringLiteral("could not write %1").arg(path));
        return;
    }
    m_pictures.append({name, picture});
    ++m_written;
    QTextStream(stdout) << path << '\n';
}

void ScreenshotRecorder::writeFile(const QString &fileName, const QByteArray &bytes) {
    const QString path = QDir(m_dir).filePath(fileName);
    QFile file(path);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        fail(QStringLiteral("could not write %1").arg(path));
        return;
    }
    QTextStream(stdout) << path << '\n';
}

int ScreenshotRecorder::finish() {
    QHash<QByteArray, QString> seen;
    for (const auto &[name, picture] : std::as_const(m_pictures)) {
        const QByteArray hash = pictureHash(picture);
        const auto earlier = seen.constFind(hash);
        if (earlier == seen.constEnd()) {
            seen.insert(hash, name);
        } else if (m_twins.value(name) != *earlier && m_twins.value(*earlier) != name) {
            fail(QStringLiteral("%1 is the same picture as %2").arg(name, *earlier));
        }
    }
    // A run that wrote nothing fails even if no check failed.
    if (m_written == 0) {
        fail(QStringLiteral("no screenshot was written"));
    }
    return m_failures.isEmpty() ? 0 : 1;
}

void ScreenshotRecorder::fail(const QString &text) {
    m_failures.append(text);
    QTextStream(stderr) << "screenshot check failed: " << text << '\n';
}

} // namespace vendara::test
