/*
 * Sorts a store address into a kind by its scheme prefix and turns a bare "sqlite:" into
 * clinic.sqlite in the data folder.
 */
#include "store/common/StoreAddress.h"

#include "model/Configuration.h"

namespace vendara {

std::optional<StoreAddress> StoreAddress::of(const QString &url, const Configuration &configuration,
                                             QString *error) {
    if (url.startsWith(QLatin1String("sqlite:"))) {
        // Seven is the length of "sqlite:", so "sqlite:/srv/a.sqlite" gives "/srv/a.sqlite".
        QString path = url.mid(7);
        if (path.isEmpty()) {
            path = configuration.dataDir() + QStringLiteral("/clinic.sqlite");
        }
        return StoreAddress{Kind::Sqlite, path};
    }
    if (url.startsWith(QLatin1String("postgresql://")) ||
        url.startsWith(QLatin1String("postgres://"))) {
        return StoreAddress{Kind::Postgres, url};
    }
    if (error) {
        *error = QStringLiteral("unknown store \"%1\": use sqlite:<path> or postgresql://...")
                     .arg(url.section(QLatin1Char(':'), 0, 0));
    }
    return std::nullopt;
}

} // namespace vendara
