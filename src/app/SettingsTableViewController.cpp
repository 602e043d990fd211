#include "SettingsTableViewController.h"

#include "DoctorSession.h"
#include "LoginTableViewController.h"
#include "model/DocumentStore.h"
#include "platform/AlertController.h"
#include "platform/Assets.h"
#include "platform/ImageView.h"
#include "platform/NavigationController.h"
#include "platform/Switch.h"
#include "platform/Theme.h"
#include "views/AppServices.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QLabel>

namespace vendara {

namespace {
struct RowText {
    QString icon;
    QString title;
    QString subtitle;
};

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
    title->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::label().name()));
    labels->addWidget(title);
    if (!text.subtitle.isEmpty()) {
        auto *subtitle = new QLabel(text.subtitle, row);
        subtitle->setFont(Theme::font(13));
        subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::secondaryLabel().name()));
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
    void resizeEvent(QResizeEvent *event) override {
        setContentsMargins(qMax(20, (width() - 760) / 2) + 16, 28, 0, 4);
        QLabel::resizeEvent(event);
    }
};

QLabel *detail(const QString &text) {
    auto *label = new QLabel(text);
    label->setFont(Theme::font(17));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::secondaryLabel().name()));
    return label;
}
} // namespace

SettingsTableViewController::SettingsTableViewController(AppServices &services, QWidget *parent)
    : TableViewController(TableView::Style::InsetGrouped, parent)
    , m_services(services)
    , m_biometricSwitch(new Switch)
    , m_fingerDrawingSwitvh(new Switch) {
    setObjectName(QStringLiteral("SettingsTableViewController"));
    m_biometricSwitch->setObjectName(QStringLiteral("biometricSwitch"));
    m_fingerDrawingSwitvh->setObjectName(QStringLiteral("fingerDrawingSwitvh"));
    connect(m_biometricSwitch, &Switch::clicked, this,
            [this] { biometricSwitchAction(m_biometricSwitch); });
    connect(m_fingerDrawingSwitvh, &Switch::clicked, this,
            [this] { writeWithFingerSwitch(m_fingerDrawingSwitvh); });
}

void SettingsTableViewController::viewDidLoad() {
    TableViewController::viewDidLoad();
    auto *header = new TitleLabel(tr("Settings"));
    header->setFont(Theme::font(34, QFont::Bold));
    header->setContentsMargins(36, 28, 0, 4);
    header->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::label().name()));
    tableView()->setTableHeaderView(header);
    // No separators below the last row.
    tableView()->setTableFooterView(new QWidget);
    m_biometricSwitch->setOn(m_services.preferences.boolValue(BiometricPreference), true);
    m_fingerDrawingSwitvh->setOn(m_services.preferences.boolValue(FingerDrawingPreference), true);
}

void SettingsTableViewController::biometricSwitchAction(Switch *sender) {
    if (sender->isOn()) {
        // Turning it on where the computer cannot ask for its owner would leave the doctor
        // waiting at the login screen for a prompt that never comes: say why, at once.
        std::unique_ptr<OwnerAuthentication> context =
            m_services.makeOwnerAuthentication ? m_services.makeOwnerAuthentication() : nullptr;
        std::optional<OwnerAuthentication::Error> error;
        if (!context || !context->canEvaluatePolicy(
                            OwnerAuthentication::Policy::DeviceOwnerAuthentication, &error)) {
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
    return LogOutRow + 1;
}

qreal SettingsTableViewController::heightForRow(const IndexPath &indexPath) {
    return indexPath.row == 1 || indexPath.row == 2 ? 72 : 56;
}

QWidget *SettingsTableViewController::cellForRow(const IndexPath &indexPath) {
    const bool sharedStore =
        m_services.documents && m_services.documents->backendName() != QLatin1String("sqlite");
    const bool sharedFiles = !m_services.configuration.filesUrl().startsWith(QLatin1String("dir:"));
    switch (indexPath.row) {
    case 0:
        return settingsRow({QStringLiteral("settingsDoctor"), tr("Signed in as"), {}},
                           detail(m_services.signedInDoctor));
    case 1:
        return settingsRow({QStringLiteral("settingsFingerprint"), tr("Unlock with device owner"),
                            tr("Sign in with fingerprint or this computer's password")},
                           m_biometricSwitch);
    case 2:
        return settingsRow({QStringLiteral("settingsPencil"), tr("Draw with finger"),
                            tr("Scribble areas accept a finger, not only a pen")},
                           m_fingerDrawingSwitvh);
    case 3:
        return settingsRow({QStringLiteral("settingsDatabase"), tr("Clinic records"), {}},
                           detail(sharedStore ? tr("Clinic server") : tr("On this tablet")));
    case 4:
        return settingsRow({QStringLiteral("settingsFolder"), tr("Files"), {}},
                           detail(sharedFiles ? tr("Clinic file server") : tr("On this tablet")));
    case 5:
        return settingsRow({QStringLiteral("settingsInfo"), tr("Version"), {}},
                           detail(QCoreApplication::applicationVersion()));
    case LogOutRow: {
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        auto *label = new QLabel(tr("Log Out"), row);
        label->setObjectName(QStringLiteral("logOutLabel"));
        label->setFont(Theme::font(17, QFont::DemiBold));
        label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::destructive().name()));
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
    NavigationController *navigation = navigationController();
    if (!navigation) {
        return;
    }
    for (ViewController *controller : navigation->viewControllers()) {
        if (qobject_cast<LoginTableViewController *>(controller)) {
            endDoctorSession(m_services);
            navigation->popToViewController(controller, true);
            return;
        }
    }
}

} // namespace vendara
