/*
 * Opens the account store at the address the configuration's store URL resolves to. A SQLite
 * address gets its folder created first and then opens as a file; any other address goes through
 * Postgres settings derived from it. Each failing step returns nullptr and leaves its own message
 * in `error`.
 */
#include "store/AccountStoreFactory.h"

#include "model/Configuration.h"
#include "platform/files/PrivateFiles.h"
#include "store/StoreFactory.h"
#include "store/common/StoreAddress.h"
#include "store/postgres/PostgresAccountStore.h"
#include "store/postgres/PostgresConnection.h"
#include "store/sqlite/SqliteAccountStore.h"

#include <QFileInfo>

namespace vendara {

std::unique_ptr<AccountStore> openAccountStore(const Configuration &configuration, QString *error) {
    const std::optional<StoreAddress> address =
        StoreAddress::of(configuration.storeUrl(), configuration, error);
    if (!address) {
        return nullptr;
    }
    if (address->kind == StoreAddress::Kind::Sqlite) {
        // The containing folder must exist before SQLite can create the file.
        PrivateFiles::makeFolder(QFileInfo(address->location).absolutePath());
        return SqliteAccountStore::open(address->location, error);
    }
    const std::optional<PostgresSettings> settings =
        postgresSettings(address->location, configuration, error);
    if (!settings) {
        return nullptr;
    }
    return PostgresAccountStore::open(*settings, error);
}

} // namespace vendara
