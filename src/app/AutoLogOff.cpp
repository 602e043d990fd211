#include "app/AutoLogOff.h"

#include "app/LoginTableViewController.h"
#include "platform/base/Console.h"
#include "platform/base/InputActivityFilter.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/PresentationLayer.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/Window.h"
#include "views/AppServices.h"

#include <QApplication>
#include <QChildEvent>

#include <cmath>

namespace vendara {

namespace {
const QString SuccessSegue = QStringLiteral("success");

// The presentation layers of `window`, lowest first.
QList<PresentationLayer *> layersOf(QWidget *window) {
    QList<PresentationLayer *> layers;
    for (QObject *child : window->children()) {
        if (auto *layer = qobject_cast<PresentationLayer *>(child)) {
            layers.append(layer);
        }
    }
    return layers;
}

// Whether `controller` was presented, directly or through others, by `presenter`.
bool presentedBy(const ViewController *controller, const ViewController *presenter) {
    for (const ViewController *up = controller; up; up = up->presentingViewController()) {
        if (up == presenter) {
            return true;
        }
    }
    return false;
}
} // namespace

AutoLogOff::AutoLogOff(AppServices &services, Storyboard &storyboard, Window *window,
                       QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_storyboard(storyboard)
    , m_window(window)
    , m_input(new InputActivityFilter([this] { m_timer.noteActivity(); }, this)) {
    connect(&m_timer, &IdleTimer::timedOut, this, &AutoLogOff::timedOut);
    connect(m_services.session.get(), &SessionEvents::autoLogOffChanged, this,
            &AutoLogOff::reloadSetting);
    // The period counts from a sign-in, however long checking the password took.
    connect(m_services.session.get(), &SessionEvents::signedIn, this, [this] {
        if (m_timer.interval() > 0) {
            m_timer.start();
        }
    });
    if (m_window) {
        m_window->installEventFilter(this);
    }
    reloadSetting();
}

AutoLogOff::~AutoLogOff() = default;

void AutoLogOff::install() {
    m_input->install();
}

QString AutoLogOff::describePeriod(qint64 ms) {
    const qint64 seconds = qMax<qint64>(1, (ms + 500) / 1000);
    if (seconds % 60 == 0) {
        const qint64 minutes = seconds / 60;
        return minutes == 1 ? tr("1 minute") : tr("%1 minutes").arg(minutes);
    }
    return seconds == 1 ? tr("1 second") : tr("%1 seconds").arg(seconds);
}

void AutoLogOff::reloadSetting() {
    QString problem;
    const double minutes = m_services.configuration.autoLogOffMinutes(&problem);
    if (!problem.isEmpty() && problem != m_reportedProblem) {
        Console::line(QStringLiteral("Error : ") + problem);
    }
    m_reportedProblem = problem;
    const qint64 ms = qint64(std::llround(minutes * 60000.0));
    m_timer.setInterval(ms);
    if (ms > 0 && !m_timer.isActive()) {
        m_timer.start();
    } else if (ms <= 0) {
        m_timer.stop();
    }
}

void AutoLogOff::timedOut() {
    // At the login screen nothing is counted; the next sign-in starts the period again.
    logOff();
}

void AutoLogOff::logOff() {
    if (m_lockScreen || m_services.signedInDoctor.isEmpty() || !m_window) {
        return;
    }
    // In front of everything in this window, even while another window has the input.
    ViewController *presenter = Presentation::topmost(m_window->rootViewController());
    if (!presenter) {
        return;
    }
    if (!presenter->isInWindow()) {
        // A screen on its way out: log off once it has gone.
        MainQueue::after(300, [self = QPointer<AutoLogOff>(this)] {
            if (self) {
                self->logOff();
            }
        });
        return;
    }
    auto *screen = qobject_cast<LoginTableViewController *>(
        m_storyboard.instantiateViewController(QStringLiteral("login")));
    if (!screen) {
        return;
    }
    const QString doctor = m_services.signedInDoctor;
    m_loggedOffDoctor = doctor;
    QWidget *focus = QApplication::focusWidget();
    m_focus = focus && focus->window() == m_window ? focus : nullptr;
    m_services.signedInDoctor.clear();
    Console::line(QStringLiteral("Logged off after %1 without input")
                      .arg(describePeriod(m_timer.interval())));
    Q_EMIT m_services.session->loggedOff(doctor, SessionEvents::LogOffReason::Idle);

    screen->showForLoggedOffSession(
        doctor, tr("Logged off after %1 without input").arg(describePeriod(m_timer.interval())),
        [self = QPointer<AutoLogOff>(this)](const QString &who,
                                            SessionEvents::SignInMethod method) {
            if (self) {
                self->signedInOverSession(who, method);
            }
        });
    m_lockScreen = screen;
    // At once: the screens under it must not show while it fades in.
    presenter->present(screen, false);
    keepLockScreenOnTop();
}

void AutoLogOff::signedInOverSession(const QString &doctor, SessionEvents::SignInMethod method) {
    if (!m_lockScreen) {
        return;
    }
    if (doctor == m_loggedOffDoctor) {
        resume(doctor);
    } else {
        startOver(doctor);
    }
    Q_EMIT m_services.session->signedIn(doctor, method);
}

void AutoLogOff::resume(const QString &doctor) {
    LoginTableViewController *screen = m_lockScreen;
    m_lockScreen = nullptr;
    m_loggedOffDoctor.clear();
    m_services.signedInDoctor = doctor;
    QPointer<QWidget> focus = m_focus;
    ViewController *presenter = screen->presentingViewController();
    auto restoreFocus = [focus] {
        if (focus && focus->isVisible()) {
            focus->setFocus(Qt::OtherFocusReason);
        }
    };
    if (presenter) {
        presenter->dismiss(true, restoreFocus);
    } else {
        screen->dismiss(true, restoreFocus);
    }
}

void AutoLogOff::startOver(const QString &doctor) {
    LoginTableViewController *screen = m_lockScreen;
    m_lockScreen = nullptr;
    m_loggedOffDoctor.clear();
    m_focus = nullptr;
    ViewController *root = m_window ? m_window->rootViewController() : nullptr;
    auto *navigation = qobject_cast<NavigationController *>(root);
    if (!navigation) {
        return;
    }

    // The previous doctor's screens close first, while the login screen still covers them:
    // what they presented (the topmost first), then the stack above the login screen. They
    // are destroyed here, so nothing of theirs (listeners, timers) outlives the hand-over.
    QList<QPointer<QObject>> closed;
    const QList<PresentationLayer *> layers = layersOf(m_window);
    for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
        ViewController *presented = (*it)->presented();
        if (!presented || presentedBy(screen, presented) || presentedBy(presented, screen)) {
            continue; // the login screen and what it shows, or the screens under it in its chain
        }
        closed.append(*it);
        if (ViewController *presenter = presented->presentingViewController()) {
            presenter->dismiss(false);
        }
    }
    for (ViewController *gone : navigation->popToRootViewController(false)) {
        closed.append(gone);
    }
    for (const QPointer<QObject> &object : closed) {
        delete object.data();
    }

    auto *login = qobject_cast<LoginTableViewController *>(navigation->viewControllers().value(0));
    m_services.signedInDoctor = doctor;
    if (login) {
        login->performSegue(SuccessSegue, login);
    }
    // Then the login screen goes, with anything else still presented from the window's root.
    if (root->presentedViewController()) {
        root->dismiss(false);
    } else if (screen) {
        screen->dismiss(false);
    }
}

void AutoLogOff::keepLockScreenOnTop() {
    PresentationLayer *lock = m_lockScreen ? PresentationLayer::of(m_lockScreen) : nullptr;
    if (!lock || !m_window) {
        return;
    }
    // Whatever a screen under it shows later (an alert, the pen palette) stays under it; only
    // what the login screen itself presents goes above.
    bool above = false;
    const QObjectList children = m_window->children();
    for (QObject *child : children) {
        if (child == lock) {
            above = true;
            continue;
        }
        auto *widget = qobject_cast<QWidget *>(child);
        if (!above || !widget) {
            continue;
        }
        auto *layer = qobject_cast<PresentationLayer *>(widget);
        if (layer && layer->presented() && presentedBy(layer->presented(), m_lockScreen)) {
            continue;
        }
        widget->stackUnder(lock);
    }
}

bool AutoLogOff::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::ChildAdded && m_lockScreen) {
        // The new child is not set up yet (a layer learns what it presents after this).
        MainQueue::post(this, [this] { keepLockScreenOnTop(); });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vendara
