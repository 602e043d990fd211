#pragma once

#include "../platform/ScreenTestSupport.h"
#include "app/AppDelegate.h"
#include "app/HomeTabBarController.h"
#include "app/LoginTableViewController.h"
#include "app/PageChoser.h"
#include "app/SettingsTableViewController.h"
#include "app/loginPageTextField.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "store/AccountStoreFactory.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace vendara::test {

// The whole application in a folder of its own (store, accounts, preferences), driven the
// way a doctor would: typing, tapping, toggling.
class AppDriver {
public:
    // `folder`: the application's folder of an earlier run (another process); empty: a new one.
    explicit AppDriver(const QString &pamService = QStringLiteral("vendara-test"),
                       const QString &folder = {})
        : m_fixed(folder) {
        m_saved = {{"VENDARA_CONFIG", qgetenv("VENDARA_CONFIG")},
                   {"VENDARA_DATA_DIR", qgetenv("VENDARA_DATA_DIR")},
                   {"VENDARA_PAM_SERVICE", qgetenv("VENDARA_PAM_SERVICE")}};
        qputenv("VENDARA_CONFIG", path(QStringLiteral("config/vendara.conf")).toUtf8());
        qputenv("VENDARA_DATA_DIR", path(QStringLiteral("data")).toUtf8());
        qputenv("VENDARA_PAM_SERVICE", pamService.toUtf8());
        QDir().mkpath(path(QStringLiteral("config")));
    }
    ~AppDriver() {
        app.reset();
        for (const auto &[name, value] : m_saved) {
            if (value.isEmpty()) {
                qunsetenv(name);
            } else {
                qputenv(name, value);
            }
        }
    }

    QString path(const QString &relative) const {
        return QDir(m_fixed.isEmpty() ? m_dir.path() : m_fixed).filePath(relative);
    }
    Configuration configuration() const {
        return Configuration(path(QStringLiteral("config/vendara.conf")));
    }

    void addAccount(const QString &name, const QByteArray &password) {
        QString error;
        auto accounts = openAccountStore(configuration(), &error);
        ASSERT_TRUE(accounts) << error.toStdString();
        ASSERT_TRUE(accounts->addAccount(name, password, &error)) << error.toStdString();
    }

    // Starts the application and waits for the login screen.
    LoginTableViewController *launch() {
        app = std::make_unique<AppDelegate>(configuration());
        QString error;
        if (!app->didFinishLaunching(&error)) {
            ADD_FAILURE() << error.toStdString();
            return nullptr;
        }
        LoginTableViewController *screen = login();
        waitUntil([&] { return screen && screen->isAppeared(); });
        return screen;
    }
    // Quits as the application does at termination.
    void quit() {
        app->willTerminate();
        app.reset();
    }

    NavigationController *navigation() const {
        return qobject_cast<NavigationController *>(app->window()->rootViewController());
    }
    LoginTableViewController *login() const {
        return qobject_cast<LoginTableViewController *>(navigation()->viewControllers().value(0));
    }
    HomeTabBarController *home() const {
        return qobject_cast<HomeTabBarController *>(navigation()->topViewController());
    }
    HomeTabBarController *waitForHome(int ms = 10000) const {
        waitUntil([&] { return home() && home()->isAppeared(); }, ms);
        return home() && home()->isAppeared() ? home() : nullptr;
    }
    bool waitForLoginShown(int ms = 5000) const {
        return waitUntil(
            [&] { return navigation()->topViewController() == login() && login()->isAppeared(); },
            ms);
    }

    void type(QLineEdit *field, const QString &text) {
        tap(field);
        field->clear();
        QTest::keyClicks(field, text);
    }
    void logIn(const QString &name, const QString &password) {
        m_lastPassword = password;
        type(login()->loginField(), name);
        type(login()->passwordField(), password);
        tap(login()->logInButton());
    }

    // The page chooser once it is shown.
    PageChoser *openPageChoser() {
        tap(home()->rightBarButtonItemView());
        PageChoser *chooser = nullptr;
        waitUntil([&] {
            chooser = qobject_cast<PageChoser *>(home()->presentedViewController());
            return chooser && chooser->isAppeared();
        });
        return chooser;
    }

    // Switches the home tab bar to the page of class T through the page chooser, as the
    // doctor does, so that the chooser's label names the page shown.
    template <typename T> T *showPage() {
        HomeTabBarController *tabs = home();
        const QList<ViewController *> pages =
            tabs ? tabs->viewControllers() : QList<ViewController *>{};
        for (int i = 0; i < pages.size(); ++i) {
            auto *page = qobject_cast<T *>(pages[i]);
            if (!page) {
                continue;
            }
            if (tabs->selectedIndex() != i) {
                if (PageChoser *chooser = openPageChoser()) {
                    tap(chooser->findChild<QPushButton *>(QStringLiteral("page") +
                                                          QString::number(i + 1)));
                    waitUntil([tabs] { return !tabs->presentedViewController(); });
                }
            }
            waitUntil([&] { return page->isAppeared(); });
            return tabs->selectedIndex() == i ? page : nullptr;
        }
        return nullptr;
    }

    // The settings page, shown through the page chooser unless it is shown already: pages
    // of other screens come before it as those screens are built.
    SettingsTableViewController *settingsPage() {
        HomeTabBarController *tabs = home();
        if (!tabs) {
            return nullptr;
        }
        if (!qobject_cast<SettingsTableViewController *>(tabs->selectedViewController())) {
            if (PageChoser *chooser = openPageChoser()) {
                tap(buttonWithText(chooser, QStringLiteral("Settings")));
                waitUntil([tabs] { return !tabs->presentedViewController(); });
            }
        }
        auto *settings =
            qobject_cast<SettingsTableViewController *>(tabs->selectedViewController());
        if (settings) {
            waitUntil([settings] { return settings->isAppeared(); });
        }
        return settings;
    }

    // The test password last typed at the login screen, to sign in again after a log-off.
    QString lastPassword() const { return m_lastPassword; }

    template <typename T> T *presentedBy(ViewController *presenter) const {
        return qobject_cast<T *>(presenter->presentedViewController());
    }

    std::unique_ptr<AppDelegate> app;

private:
    QTemporaryDir m_dir;
    QString m_lastPassword;
    QString m_fixed;
    std::vector<std::pair<const char *, QByteArray>> m_saved;
};

} // namespace vendara::test
