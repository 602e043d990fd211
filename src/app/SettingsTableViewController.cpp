/*
 * Builds the settings screen as one inset group of rows: the signed-in doctor, device-owner
 * unlock, automatic log-off, finger drawing, where records and files are kept, and log out. The
 * switches, stepper and period label are created once and placed into rows by cellForRow.
 * viewDidLoad and showAutoLogOff load their state from the preferences and the configuration.
 * Changes are written back at once, and the auto log-off change is also signalled through the
 * session. Selecting the log-out row pops the navigation stack back to the login screen.
 */
#include "app/SettingsTableViewController.h"

#include "app/AutoLogOff.h"
#include "app/DoctorSession.h"
#include "app/LoginTableViewController.h"
#include "model/DocumentStore.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Assets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Stepper.h"
#include "platform/ui/Style.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Theme.h"
#include "views/AppServices.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>

namespace vendara {

namespace {
// An empty icon or subtitle leaves that part out of the row.
struct RowText {
    QString icon;
    QString title;
    QString subtitle;
};

// The labels take the row's spare width with stretch factor 1, which pushes the accessory, when
// there is one, to the right edge.
QWidget *settingsRow(const RowText &text, QWidget *accessory) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->setSpacing(14);
    if (!text.icon.isEmpty()) {
        auto *icon = new ImageView(Assets::image(text.icon, {}), row);
        icon->setContentMode(ImageView::ContentMode::AspectFit);
        icon->setFixedSize(30, 30);
        layout->addWidget(icon);
    }
    auto *labels = new QVBoxLayout;
    labels->setSpacing(2);
    labels->addStretch();
    auto *title = new QLabel(text.title, row);
    title->setFont(Theme::font(17));
    Style::setLook(title, "labelText");
    labels->addWidget(title);
    if (!text.subtitle.isEmpty()) {
        auto *subtitle = new QLabel(text.subtitle, row);
        subtitle->setFont(Theme::font(13));
        Style::setLook(subtitle, "secondaryText");
        labels->addWidget(subtitle);
    }
    labels->addStretch();
    layout->addLayout(labels, 1);
    if (accessory) {
        layout->addWidget(accessory);
    }
    return row;
}

// The page title, aligned with the rows' card at any width.
class TitleLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Matches the left edge of the rows' card, taken as at most 760 wide: at 1000 wide the inset
    // is 120 + 16 = 136, and below 800 it stays at 20 + 16 = 36.
    void resizeEvent(QResizeEvent *event) override {
        setContentsMargins(qMax(20, (width() - 760) / 2) + 16, 28, 0, 4);
        QLabel::resizeEvent(event);
    }
};

// Secondary-styled text used as the accessory of information rows.
QLabel *detail(const QString &text) {
    auto *label = new QLabel(text);
    label->setFont(Theme::font(17));
    Style::setLook(label, "secondaryText");
    return label;
}
} // namespace

SettingsTableViewController::SettingsTableViewController(AppServices &services, QWidget *parent)
    : TableViewController(TableView::Style::InsetGrouped, parent)
    , m_services(services)
    , m_biometricSwitch(new Switch)
    , m_fingerDrawingSwitvh(new Switch)
    , m_autoLogOffStepper(new Stepper)
    , m_autoLogOffLabel(detail(QString())) {
    setObjectName(QStringLiteral("SettingsTableViewController"));
    m_biometricSwitch->setObjectName(QStringLiteral("biometricSwitch"));
    m_fingerDrawingSwitvh->setObjectName(QStringLiteral("fingerDrawingSwitvh"));
    connect(m_biometricSwitch, &Switch::clicked, this,
            [this] { biometricSwitchAction(m_biometricSwitch); });
    connect(m_fingerDrawingSwitvh, &Switch::clicked, this,
            [this] { writeWithFingerSwitch(m_fingerDrawingSwitvh); });
    m_autoLogOffStepper->setObjectName(QStringLiteral("autoLogOffStepper"));
    m_autoLogOffLabel->setObjectName(QStringLiteral("autoLogOffLabel"));
    m_autoLogOffLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_autoLogOffLabel->setMinimumWidth(110);
    // The stepper counts positions in autoLogOffChoices, not minutes: eight choices give 0 to 7.
    m_autoLogOffStepper->setRange(0, autoLogOffChoices().size() - 1);
    m_autoLogOffStepper->setStepValue(1);
    connect(m_autoLogOffStepper, &Stepper::valueChanged, this,
            &SettingsTableViewController::autoLogOffStepped);
}

const QList<int> &SettingsTableViewController::autoLogOffChoices() {
    // Minutes, where 0 means automatic log-off is off.
    static const QList<int> choices{0, 1, 2, 5, 10, 15, 30, 60};
    return choices;
}

void SettingsTableViewController::showAutoLogOff() {
    // For the label, minutes are converted to milliseconds for describePeriod, so 1.5 minutes is
    // passed as 90000; zero or less reads Off.
    const double minutes = m_services.configuration.autoLogOffMinutes();
    m_autoLogOffLabel->setText(minutes > 0 ? AutoLogOff::describePeriod(qint64(minutes * 60000.0))
                                           : tr("Off"));
    // The step nearest to the value, which may be one the file holds between the steps.
    const QList<int> &choices = autoLogOffChoices();
    int nearest = 0;
    for (int i = 1; i < choices.size(); ++i) {
        // The strict comparison keeps the earlier step on a tie: 7 minutes is nearer 5 than 10 and
        // lands on index 3, and 7.5 also stays on 5.
        if (qAbs(choices[i] - minutes) < qAbs(choices[nearest] - minutes)) {
            nearest = i;
        }
    }
    m_autoLogOffStepper->setValue(nearest);
    // A period this computer's environment sets cannot be changed here.
    m_autoLogOffStepper->setEnabled(!m_services.configuration.isSetByEnvironment(
        QString::fromLatin1(Configuration::AutoLogOffKey)));
}

void SettingsTableViewController::autoLogOffStepped() {
    // QList::value returns 0 for an index outside the list, which writes Off.
    const int minutes = autoLogOffChoices().value(int(m_autoLogOffStepper->value()));
    if (!m_services.configuration.setValue(QString::fromLatin1(Configuration::AutoLogOffKey),
                                           QString::number(minutes))) {
        AlertController::show(this, tr("The setting was not saved"),
                              tr("%1 cannot be written.").arg(m_services.configuration.filePath()));
    }
    // The label and stepper are read back from the configuration, so after a failed write they
    // show the value still in effect.
    showAutoLogOff();
    // Emitted even when the write failed.
    Q_EMIT m_services.session->autoLogOffChanged();
}

void SettingsTableViewController::viewDidLoad() {
    TableViewController::viewDidLoad();
    auto *header = new TitleLabel(tr("Settings"));
    header->setFont(Theme::font(34, QFont::Bold));
    // 36 is the inset that TitleLabel computes for widths below 800; it holds until the first
    // resize.
    header->setContentsMargins(36, 28, 0, 4);
    Style::setLook(header, "labelText");
    tableView()->setTableHeaderView(header);
    // No separators below the last row; the version under the card.
    auto *footer = new QLabel(tr("Vendara Doctor %1").arg(QCoreApplication::applicationVersion()));
    footer->setObjectName(QStringLiteral("versionLabel"));
    footer->setAlignment(Qt::AlignCenter);
    footer->setFont(Theme::font(13));
    footer->setContentsMargins(0, 12, 0, 12);
    Style::setLook(footer, "secondaryText");
    tableView()->setTableFooterView(footer);
    // The switch states come from the preferences each time the view loads.
    m_biometricSwitch->setOn(m_services.preferences.boolValue(BiometricPreference), true);
    m_fingerDrawingSwitvh->setOn(m_services.preferences.boolValue(FingerDrawingPreference), true);
    showAutoLogOff();
}

void SettingsTableViewController::biometricSwitchAction(Switch *sender) {
    // Only switching on is checked; switching off is always saved.
    if (sender->isOn()) {
        // Turning it on where the computer cannot ask for its owner would leave the doctor
        // waiting at the login screen for a prompt that never comes: say why, at once.
        std::unique_ptr<OwnerAuthentication> context =
            m_services.makeOwnerAuthentication ? m_services.makeOwnerAuthentication() : nullptr;
        std::optional<OwnerAuthentication::Error> error;
        if (!context || !context->canEvaluatePolicy(
                            OwnerAuthentication::Policy::DeviceOwnerAuthentication, &error)) {
            // The switch goes back off and the preference is left as it was.
            sender->setOn(false, true);
            const QString reason = error && !error->localizedDescription.isEmpty()
                                       ? error->localizedDescription
                                       : tr("This computer cannot check its owner.");
            AlertController::show(this, tr("Unlock with device owner is not available"),
                                  tr("%1\n\nSign in with your password; whoever looks after "
                                     "this computer can set device-owner unlock up.")
                                      .arg(reason));
            return;
        }
    }
    m_services.preferences.setBool(BiometricPreference, sender->isOn());
}

void SettingsTableViewController::writeWithFingerSwitch(Switch *sender) {
    m_services.preferences.setBool(FingerDrawingPreference, sender->isOn());
}

int SettingsTableViewController::numberOfRows(int) {
    // Rows run from 0 to LogOutRow, which is the last.
    return LogOutRow + 1;
}

qreal SettingsTableViewController::heightForRow(const IndexPath &indexPath) {
    return indexPath.row >= 1 && indexPath.row <= 3 ? 72 : 56;
}

QWidget *SettingsTableViewController::cellForRow(const IndexPath &indexPath) {
    // Any document backend other than sqlite counts as the clinic server; with no document store
    // the records read as on this tablet.
    const bool sharedStore =
        m_services.documents && m_services.documents->backendName() != QLatin1String("sqlite");
    // Any files URL not starting with dir:, an empty one included, counts as the clinic file
    // server.
    const bool sharedFiles = !m_services.configuration.filesUrl().startsWith(QLatin1String("dir:"));
    switch (indexPath.row) {
    case 0:
        // Shows the doctor signed in at the time the row is built.
        return settingsRow({QStringLiteral("settingsDoctor"), tr("Signed in as"), {}},
                           detail(m_services.signedInDoctor));
    case 1:
        return settingsRow({QStringLiteral("settingsFingerprint"), tr("Unlock with device owner"),
                            tr("Sign in with fingerprint or this computer's password")},
                           m_biometricSwitch);
    case AutoLogOffRow: {
        auto *control = new QWidget;
        auto *layout = new QHBoxLayout(control);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        layout->addWidget(m_autoLogOffLabel);
        layout->addWidget(m_autoLogOffStepper);
        // The subtitle follows the stepper's enabled state, which showAutoLogOff sets from whether
        // the environment fixes the period.
        return settingsRow({QStringLiteral("settingsAutoLogOff"), tr("Automatic log-off"),
                            m_autoLogOffStepper->isEnabled()
                                ? tr("Back to the login screen after a while without input")
                                : tr("Set by this computer's configuration")},
                           control);
    }
    case 3:
        return settingsRow({QStringLiteral("settingsPencil"), tr("Draw with finger"),
                            tr("Scribble areas accept a finger, not only a pen")},
                           m_fingerDrawingSwitvh);
    case 4:
        return settingsRow({QStringLiteral("settingsDatabase"), tr("Clinic records"), {}},
                           detail(sharedStore ? tr("Clinic server") : tr("On this tablet")));
    case 5:
        return settingsRow({QStringLiteral("settingsFolder"), tr("Files"), {}},
                           detail(sharedFiles ? tr("Clinic file server") : tr("On this tablet")));
    // Built without an accessory; didSelectRow gives this row its action.
    case LogOutRow: {
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        auto *label = new QLabel(tr("Log Out"), row);
        label->setObjectName(QStringLiteral("logOutLabel"));
        label->setFont(Theme::font(17, QFont::DemiBold));
        Style::setLook(label, "destructiveText");
        layout->addWidget(label, 0, Qt::AlignCenter);
        return row;
    }
    default:
        return new QWidget;
    }
}

void SettingsTableViewController::didSelectRow(const IndexPath &indexPath) {
    if (indexPath.row == LogOutRow) {
        popToLogin();
    }
}

void SettingsTableViewController::popToLogin() {
    // Without a navigation controller, or with no login screen in its stack, nothing happens and
    // the doctor stays signed in.
    NavigationController *navigation = navigationController();
    if (!navigation) {
        return;
    }
    for (ViewController *controller : navigation->viewControllers()) {
        if (qobject_cast<LoginTableViewController *>(controller)) {
            const QString doctor = m_services.signedInDoctor;
            // The name is cleared before loggedOff is emitted, so handlers already see no doctor
            // signed in; when nobody was signed in, no signal is sent.
            m_services.signedInDoctor.clear();
            if (!doctor.isEmpty()) {
                Q_EMIT m_services.session->loggedOff(doctor, SessionEvents::LogOffReason::LogOut);
            }
            // Every controller above the login screen, settings included, is popped.
            navigation->popToViewController(controller, true);
            return;
        }
    }
}

} // namespace vendara
