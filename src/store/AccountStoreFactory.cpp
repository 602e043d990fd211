#include "store/AccountStoreFactory.h"

#include "model/Configuration.h"
#include "platform/files/PrivateFiles.h"
#include "store/StoreFactory.h"
#include "store/postgres/PostgresAccountStore.h"
#include "store/postgres/PostgresConnection.h"
#include "store/sqlite/SqliteAccountStore.h"

#include <QDir>
#include <QFileInfo>

namespace vendara {

std::unique_ptr<AccountStore> openAccountStore(const Configuration &configuration, QString *error) {
    const QString url = configuration.storeUrl();
    if (url.startsWith(QLatin1String("sqlite:"))) {
        QString path = url.mid(7);
        if (path.isEmpty()) {
            path = configuration.dataDir() + QStringLiteral("/clinic.sqlite");
        }
        PrivateFiles::makeFolder(QFileInfo(path).absolutePath());
        return SqliteAccountStore::open(path, error);
    }
    if (url.startsWith(QLatin1String("postgresql://")) ||
        url.startsWith(QLatin1String("postgres://"))) {
        const std::optional<PostgresSettings> settings =
            postgresSettings(url, configuration, error);
        if (!settings) {
            return nullptr;
        }
        return PostgresAccountStore::open(*settings, error);
    }
    if (error) {
        *error = QStringLiteral("unknown store \"%1\": use sqlite:<path> or postgresql://...")
                     .arg(url.section(QLatin1Char(':'), 0, 0));
    }
    return nullptr;
}

} // namespace vendara
