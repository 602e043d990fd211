/*
 * Builds the login screen as a six-row table and signs a doctor in by password or by device-owner
 * unlock. The middle rows hold the brand, the user-name field, the password field and the log-in
 * button. The constructor makes the fields and the button once, and cellForRow places them into
 * rows. A password goes through the account store's verify callback, and owner unlock through the
 * OwnerAuthentication context. Both end in didSignIn, which hands the doctor to the
 * showForLoggedOffSession callback when one is set, and otherwise records the session and follows
 * the success segue to home.
 */
#include "app/LoginTableViewController.h"

#include "app/DoctorSession.h"
#include "app/LoginLayout.h"
#include "app/loginPageTextField.h"
#include "model/AccountStore.h"
#include "model/DocumentStore.h"
#include "platform/base/Console.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Assets.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Style.h"
#include "platform/ui/Theme.h"
#include "views/AppServices.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <string.h>

namespace vendara {

namespace {
// Width of the centred column that every content row uses, and the height of the field and button
// rows.
constexpr int ColumnWidth = 420;
constexpr int FieldHeight = 58;

// The segue name that registerMainScenes maps to the home tab bar scene.
const QString SuccessSegue = QStringLiteral("success");

// A row that holds `content` centred in a column of the login width.
QWidget *columnRow(QWidget *content, int contentHeight) {
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // Equal stretches on both sides keep the fixed-size content centred whatever the row's width.
    layout->addStretch();
    content->setFixedSize(ColumnWidth, contentHeight);
    layout->addWidget(content, 0, Qt::AlignVCenter);
    layout->addStretch();
    return row;
}

// Overwrites the string's UTF-16 buffer with zeros before clearing it, so the typed characters are
// not left in released memory; an empty string is only cleared.
void wipe(QString &text) {
    if (!text.isEmpty()) {
        explicit_bzero(text.data(), size_t(text.size()) * sizeof(QChar));
    }
    text.clear();
}
} // namespace

LoginTableViewController::LoginTableViewController(AppServices &services, QWidget *parent)
    : TableViewController(TableView::Style::Plain, parent)
    , m_services(services)
    , m_loginField(new loginPageTextField)
    , m_passwordField(new loginPageTextField)
    , m_logInButton(new QPushButton(tr("Log In")))
    , m_taglineText(tr("Sign in to your clinic")) {
    setObjectName(QStringLiteral("LoginTableViewController"));
    setTitle(tr("Log In"));
    m_loginField->setObjectName(QStringLiteral("loginField"));
    m_loginField->setPlaceholderText(tr("User name"));
    m_passwordField->setObjectName(QStringLiteral("passwordField"));
    m_passwordField->setPlaceholderText(tr("Password"));
    m_passwordField->setEchoMode(QLineEdit::Password);
    for (QLineEdit *field :
         {static_cast<QLineEdit *>(m_loginField), static_cast<QLineEdit *>(m_passwordField)}) {
        Style::setLook(field, "loginField");
        field->setAttribute(Qt::WA_MacShowFocusRect, false);
    }
    m_loginField->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    m_passwordField->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                         Qt::ImhNoPredictiveText);
    m_logInButton->setObjectName(QStringLiteral("logInButton"));
    m_logInButton->setCursor(Qt::PointingHandCursor);
    Style::setLook(m_logInButton, "logInButton");
    // Return in the user-name field moves on to the password. Return in the password field and a
    // click on the button both run logIn, whose m_checking flag keeps a second press from starting
    // another check.
    connect(m_loginField, &QLineEdit::returnPressed, m_passwordField,
            qOverload<>(&QWidget::setFocus));
    connect(m_passwordField, &QLineEdit::returnPressed, this, [this] { logIn(m_logInButton); });
    connect(m_logInButton, &QPushButton::clicked, this, [this] { logIn(m_logInButton); });
}

void LoginTableViewController::viewDidLoad() {
    TableViewController::viewDidLoad();
    // The background takes the table's current geometry and becomes its background view;
    // transparent rows and no separators let it show through behind the centred column.
    auto *background = new ImageView(Assets::image(QStringLiteral("loginBackground"), {}));
    background->setContentMode(ImageView::ContentMode::AspectFill);
    background->setGeometry(tableView()->geometry());
    tableView()->setBackgroundView(background);
    tableView()->setRowBackground(Qt::transparent);
    tableView()->setSeparatorsVisible(false);
    setUpFieldIcons();
}

// Each field gets its own ImageView as its left view, and the icon keeps its aspect inside the 28
// by 28 box.
void LoginTableViewController::setUpFieldIcons() {
    const QList<QPair<loginPageTextField *, QString>> icons = {
        {m_loginField, QStringLiteral("userNameIcon")},
        {m_passwordField, QStringLiteral("passwordIcon")},
    };
    for (const auto &[field, name] : icons) {
        auto *icon = new ImageView(Assets::image(name, {}));
        icon->setContentMode(ImageView::ContentMode::AspectFit);
        icon->setGeometry(0, 0, 28, 28);
        field->setLeftView(icon);
    }
}

int LoginTableViewController::numberOfRows(int) {
    return LoginRowCount;
}

// Recomputed from the table's current height, so the spacers absorb any resize; a 768-high table
// gives rows 0 and 5 each (768 - 4 × 92) / 2 = 200.
qreal LoginTableViewController::heightForRow(const IndexPath &indexPath) {
    return loginRowHeight(indexPath.row, tableView()->height());
}

QWidget *LoginTableViewController::cellForRow(const IndexPath &indexPath) {
    // Rows 1 to 4 are content; rows 0 and 5, and any other index, get an empty spacer widget.
    switch (indexPath.row) {
    case 1: {
        auto *brand = new QWidget;
        auto *layout = new QHBoxLayout(brand);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(16);
        auto *logo = new ImageView(Assets::image(QStringLiteral("logo"), {}));
        logo->setContentMode(ImageView::ContentMode::AspectFit);
        logo->setFixedSize(60, 60);
        layout->addWidget(logo);
        auto *text = new QVBoxLayout;
        text->setSpacing(2);
        auto *name = new QLabel(tr("Vendara Doctor"));
        name->setFont(Theme::font(30, QFont::Bold));
        Style::setLook(name, "whiteText");
        // The label is built from m_taglineText and remembered in m_tagline, so a reason that
        // showForLoggedOffSession sets before or after this row is built reaches the screen.
        auto *tagline = new QLabel(m_taglineText);
        tagline->setObjectName(QStringLiteral("tagline"));
        m_tagline = tagline;
        tagline->setFont(Theme::font(16));
        Style::setLook(tagline, "loginTagline");
        text->addStretch();
        text->addWidget(name);
        text->addWidget(tagline);
        text->addStretch();
        layout->addLayout(text);
        layout->addStretch();
        // The brand block is 72 high inside its 92-high row.
        return columnRow(brand, 72);
    }
    case 2:
        // Each call returns the same field and button widgets and puts them into a new row widget.
        return columnRow(m_loginField, FieldHeight);
    case 3:
        return columnRow(m_passwordField, FieldHeight);
    case 4:
        return columnRow(m_logInButton, FieldHeight);
    default:
        return new QWidget;
    }
}

void LoginTableViewController::showForLoggedOffSession(const QString &doctor, const QString &reason,
                                                       SignedIn signedIn) {
    // Storing the callback makes isOverSession true, which changes where didSignIn sends a
    // successful sign-in and lets viewDidAppear focus the password.
    m_signedIn = std::move(signedIn);
    m_taglineText = reason;
    // m_tagline is null until row 1 is built or after its label is destroyed; the text then waits
    // in m_taglineText.
    if (m_tagline) {
        m_tagline->setText(reason);
    }
    m_loginField->setText(doctor);
}

void LoginTableViewController::viewWillAppear(bool animated) {
    TableViewController::viewWillAppear(animated);
    if (NavigationController *navigation = navigationController()) {
        // The login screen shows without the navigation bar.
        navigation->setNavigationBarHidden(true, animated);
    }
}

void LoginTableViewController::viewDidAppear(bool animated) {
    TableViewController::viewDidAppear(animated);
    // Owner unlock is tried on each appearance while the preference is on; otherwise the doctor
    // types.
    if (m_services.preferences.boolValue(BiometricPreference)) {
        Console::line(QStringLiteral("Biometric authentication enabled"));
        authenticateWithBiometrics();
    } else {
        Console::line(QStringLiteral("Biometric authentication turned off"));
        if (isOverSession()) {
            // The name is there already: the password is all the doctor types.
            m_passwordField->setFocus();
        }
    }
}

void LoginTableViewController::authenticateWithBiometrics() {
    // The context comes from the services' factory, which may be unset; without a context no
    // unlock is offered.
    m_context = m_services.makeOwnerAuthentication ? m_services.makeOwnerAuthentication() : nullptr;
    if (!m_context) {
        Console::line(QStringLiteral("Can't evaluate policy"));
        return;
    }
    m_context->setLocalizedCancelTitle(QStringLiteral("Cancel"));

    // Owner unlock signs in the doctor who last signed in here with a password.
    // The doctor is forgotten only when the accounts could be read and no longer list them:
    // with the clinic's store out of reach, this is how the tablet's doctor signs in.
    QString remembered = m_services.preferences.stringValue(RememberedDoctorPreference);
    QString unread;
    // Account names are read only when there is a remembered doctor and an account store; unread
    // receives the reason when they cannot be read.
    const QStringList accounts = !remembered.isEmpty() && m_services.accounts
                                     ? m_services.accounts->accountNames(&unread)
                                     : QStringList();
    // A remembered doctor whose account was removed is forgotten here, while an unreachable store
    // that fills unread keeps them remembered.
    if (!remembered.isEmpty() && m_services.accounts && unread.isEmpty() &&
        !accounts.contains(remembered)) {
        m_services.preferences.remove(RememberedDoctorPreference);
        remembered.clear();
    }
    if (remembered.isEmpty()) {
        Console::line(QStringLiteral("Device-owner unlock is not offered: no doctor has signed in "
                                     "with a password on this device yet"));
        return;
    }

    std::optional<OwnerAuthentication::Error> error;
    const auto policy = OwnerAuthentication::Policy::DeviceOwnerAuthentication;
    // When the platform cannot evaluate the owner policy, it logs why, or a generic line, and the
    // password fields stay in charge.
    if (!m_context->canEvaluatePolicy(policy, &error)) {
        Console::line(error ? error->localizedDescription
                            : QStringLiteral("Can't evaluate policy"));
        return;
    }
    // The guarded pointer and the copied name let the result arrive after the screen is gone. The
    // hand-off is posted to the main queue and dropped if the controller no longer exists.
    QPointer<LoginTableViewController> self = this;
    m_context->evaluatePolicy(
        policy, QStringLiteral("Log in to your account"),
        [self, remembered](bool success, std::optional<OwnerAuthentication::Error> error) {
            // On the authentication worker: only the console line or the hand-off.
            if (success) {
                MainQueue::post([self, remembered] {
                    if (self) {
                        self->didSignIn(remembered, SessionEvents::SignInMethod::DeviceOwner);
                    }
                });
            } else {
                Console::line(error ? error->localizedDescription
                                    : QStringLiteral("Failed to authenticate"));
            }
        });
}

void LoginTableViewController::logIn(QObject *sender) {
    Q_UNUSED(sender);
    // While a check is pending, further presses from return or the button are ignored.
    if (m_checking) {
        return;
    }
    const QString name = m_loginField->text().trimmed();
    QString password = m_passwordField->text();
    // The field is emptied at once, and the password lives on only as UTF-8 bytes, which are
    // zeroed on every return path.
    m_passwordField->clear();
    QByteArray secret = password.toUtf8();
    wipe(password);
    // An empty name, an empty password or no account store fails before any check, with the same
    // prompt.
    if (name.isEmpty() || secret.isEmpty() || !m_services.accounts) {
        explicit_bzero(secret.data(), size_t(secret.size()));
        showFailure(tr("Enter your user name and password"), tr("Both are needed to sign in."));
        return;
    }
    // The button stays disabled until the verify callback runs.
    m_checking = true;
    m_logInButton->setEnabled(false);
    QPointer<LoginTableViewController> self = this;
    m_services.accounts->verify(name, secret, [self, name](bool accepted) {
        // The callback may outlive the screen; a destroyed controller ignores the answer.
        if (!self) {
            return;
        }
        self->m_checking = false;
        self->m_logInButton->setEnabled(true);
        // A rejection while the document store reports itself unreachable is shown as unchecked
        // and is not recorded as a failed sign-in.
        if (!accepted && self->m_services.documents &&
            !self->m_services.documents->syncStatus().reachable) {
            // The accounts are on the clinic's store: the password was not wrong, only
            // unchecked.
            self->showFailure(tr("Cannot sign in now"),
                              tr("The clinic's store is out of reach, so the password cannot "
                                 "be checked. Try again when it is back."));
            return;
        }
        if (!accepted) {
            recordFailedSignIn(self->m_services, name);
            self->showFailure(tr("Wrong user name or password"), tr("Check both and try again."));
            return;
        }
        // Remembering the name is what later lets authenticateWithBiometrics offer owner unlock
        // for this doctor.
        self->m_services.preferences.setString(RememberedDoctorPreference, name);
        self->didSignIn(name, SessionEvents::SignInMethod::Password);
    });
    // The local bytes are zeroed once verify has returned.
    explicit_bzero(secret.data(), size_t(secret.size()));
}

// Records the doctor in the shared services before emitting signedIn, so listeners can read
// signedInDoctor.
void LoginTableViewController::signIn(const QString &name, SessionEvents::SignInMethod method) {
    m_services.signedInDoctor = name;
    Q_EMIT m_services.session->signedIn(name, method);
}

void LoginTableViewController::didSignIn(const QString &name, SessionEvents::SignInMethod method) {
    // Over a logged-off session only the callback receives the doctor; there is no segue and no
    // signedIn emission here.
    if (m_signedIn) {
        m_signedIn(name, method);
        return;
    }
    signIn(name, method);
    performSegue(SuccessSegue, this);
}

void LoginTableViewController::showFailure(const QString &title, const QString &message) {
    auto *alert = new AlertController(title, message);
    alert->addAction(
        {tr("OK"), AlertAction::Style::Cancel, [self = QPointer<LoginTableViewController>(this)] {
             if (self) {
                 self->m_passwordField->setFocus();
             }
         }});
    present(alert, true);
}

void LoginTableViewController::prepare(const StoryboardSegue &, QObject *) {
    // The home screen needs nothing from the login screen.
}

} // namespace vendara
