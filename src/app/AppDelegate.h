#pragma once

#include "platform/files/LocalObjectStore.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"
#include "views/AppServices.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

namespace vendara {

class AutoLogOff;
class Window;

// The application object: configures the clinic's services at launch, owns the window, the
// "Main" layout and the local object store, and saves that store at termination.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr const char *LocalStoreName = "vendaradoctoripad";

    explicit AppDelegate(const Configuration &configuration = Configuration());
    ~AppDelegate() override;

    // Opens the store, the file storage and the accounts, then shows the window with the initial
    // screen. False and `error` when one of them cannot be opened.
    bool didFinishLaunching(QString *error);
    void willResignActive() {}
    void didEnterBackground() {}
    void willEnterForeground() {}
    void didBecomeActive() {}
    void willTerminate();

    // Saves the local object store when it has changes.
    void saveContext();
    // Created and loaded on first use; a failure stops the application.
    LocalObjectStore &persistentContainer();

    Window *window() const;
    // Logs the doctor off after a period without input; exists once launched.
    AutoLogOff *autoLogOff() const { return m_autoLogOff.get(); }
    AppServices &services() { return m_services; }
    Storyboard &storyboard() { return m_storyboard; }

    // How the application stops on a fatal error (tests replace the default abort).
    using FatalHandler = std::function<void(const QString &message)>;
    static void setFatalHandler(FatalHandler handler);

private:
    void fatal(const LocalObjectStore::Error &error);

    AppServices m_services;
    std::unique_ptr<DocumentStore> m_documents;
    std::unique_ptr<AccountStore> m_accounts;
    std::unique_ptr<FileStore> m_files;
    std::unique_ptr<LocalObjectStore> m_container;
    Storyboard m_storyboard{QStringLiteral("Main")};
    QPointer<Window> m_window;
    std::unique_ptr<AutoLogOff> m_autoLogOff;
};

} // namespace vendara
