#include "app/AppDelegate.h"

#include "app/DoctorSession.h"

#include "app/AutoLogOff.h"
#include "app/DeferredAccountStore.h"
#include "app/MainStoryboard.h"
#include "model/AccountStore.h"
#include "model/DocumentStore.h"
#include "model/FileStore.h"
#include "platform/auth/PamOwnerAuthentication.h"
#include "platform/base/Console.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Assets.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Presentation.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/auth/OwnerAuthenticationDialog.h"
#include "store/AccountStoreFactory.h"
#include "store/FileStoreFactory.h"
#include "store/StoreFactory.h"
#include "views/StoreStatusBanner.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdlib>

namespace vendara {

namespace {
AppDelegate::FatalHandler fatalHandler;
}

AppDelegate::AppDelegate(const Configuration &configuration) {
    m_services.configuration = configuration;
    // The device's preferences live beside its configuration.
    m_services.preferences = Preferences(QFileInfo(configuration.filePath()).absolutePath() +
                                         QStringLiteral("/preferences.ini"));
    if (QCoreApplication::applicationVersion().isEmpty()) {
        QCoreApplication::setApplicationVersion(QStringLiteral(VENDARA_VERSION));
    }
}

AppDelegate::~AppDelegate() {
    m_autoLogOff.reset();
    delete m_window;
}

Window *AppDelegate::window() const {
    return m_window;
}

void AppDelegate::setFatalHandler(FatalHandler handler) {
    fatalHandler = std::move(handler);
}

bool AppDelegate::didFinishLaunching(QString *error) {
    // The clinic's hosted services, once; nothing is reported anywhere else.
    QString why;
    // The tablet's writes wait in its outbox while the clinic's store is out of reach.
    m_documents = openDocumentStore(m_services.configuration, &why, StoreOpenMode::Use,
                                    SharedStoreWrites::Outbox);
    if (!m_documents) {
        if (error) {
            *error = why;
        }
        return false;
    }
    // Behind the upload queue, which links what it files after a restart into the store.
    m_files = openFileStore(m_services.configuration, &why, m_documents.get());
    if (!m_files) {
        if (error) {
            *error = why;
        }
        return false;
    }
    m_accounts = openAccountStore(m_services.configuration, &why);
    if (!m_accounts && !m_documents->syncStatus().reachable) {
        // The clinic's store is out of reach (the document store started offline): the
        // tablet starts on its own copy, and the accounts are opened once the store is back.
        Console::line(QStringLiteral("Accounts out of reach at start (%1)").arg(why));
        m_accounts = std::make_unique<DeferredAccountStore>(
            [configuration = m_services.configuration](QString *error) {
                return openAccountStore(configuration, error);
            });
    }
    if (!m_accounts) {
        if (error) {
            *error = why;
        }
        return false;
    }
    m_services.documents = m_documents.get();
    m_services.accounts = m_accounts.get();
    m_services.files = m_files.get();
    recordSessionsInAudit(m_services);
    const QString service =
        m_services.configuration.value(QStringLiteral("pam_service"), QStringLiteral("vendara"));
    m_services.makeOwnerAuthentication = [service]() -> std::unique_ptr<OwnerAuthentication> {
        return std::make_unique<PamOwnerAuthentication>(service,
                                                        OwnerAuthenticationDialog::prompter());
    };

    registerMainScenes(m_storyboard, m_services);
    m_window = new Window;
    m_window->setWindowTitle(QStringLiteral("Vendara Doctor"));
    if (auto logo = Assets::image(QStringLiteral("logo"))) {
        m_window->setWindowIcon(logo->icon());
    }
    m_window->setMinimumSize(640, 480);
    m_window->resize(1024, 768);
    m_window->setRootViewController(m_storyboard.instantiateInitialViewController());
    m_autoLogOff = std::make_unique<AutoLogOff>(m_services, m_storyboard, m_window);
    m_autoLogOff->install();
    if (auto *navigation = qobject_cast<NavigationController *>(m_window->rootViewController())) {
        new StoreStatusBanner(*m_documents, navigation);
    }
    // A change kept while the store was out of reach and refused when sent is never lost
    // without a word: the console has it, and the doctor sees it on the screen in front.
    QObject::connect(
        m_documents.get(), &DocumentStore::writeRefused, m_window, [this](const QString &message) {
            if (ViewController *top = Presentation::topmost(m_window->rootViewController())) {
                AlertController::show(top, QStringLiteral("Change not saved"), message);
            }
        });
    m_window->show();
    return true;
}

void AppDelegate::willTerminate() {
    saveContext();
}

LocalObjectStore &AppDelegate::persistentContainer() {
    if (!m_container) {
        m_container = std::make_unique<LocalObjectStore>(QString::fromLatin1(LocalStoreName),
                                                         m_services.configuration.dataDir());
        LocalObjectStore::Error error;
        if (!m_container->load(&error)) {
            fatal(error);
        }
    }
    return *m_container;
}

void AppDelegate::saveContext() {
    LocalObjectStore &context = persistentContainer();
    if (!context.isLoaded() || !context.hasChanges()) {
        return;
    }
    LocalObjectStore::Error error;
    if (!context.save(&error)) {
        fatal(error);
    }
}

void AppDelegate::fatal(const LocalObjectStore::Error &error) {
    const QString message = QStringLiteral("Unresolved error ") + error.description +
                            QStringLiteral(", ") + error.userInfo;
    Console::line(message);
    if (fatalHandler) {
        fatalHandler(message);
        return;
    }
    std::abort();
}

} // namespace vendara
