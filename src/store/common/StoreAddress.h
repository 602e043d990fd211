#pragma once

#include <QString>

#include <optional>

namespace vendara {

class Configuration;

// Where a store is, as its address names it: "sqlite:<path>" (the embedded default) or a
// "postgresql://" URL. The document and account factories both read it here.
struct StoreAddress {
    enum class Kind { Sqlite, Postgres };
    Kind kind = Kind::Sqlite;
    // The SQLite file (clinic.sqlite in the data folder when the address names none), or the
    // PostgreSQL URL as it was given.
    QString location;

    // nullopt and a one-line `error` for an address of no kind we know.
    static std::optional<StoreAddress> of(const QString &url, const Configuration &configuration,
                                          QString *error);
};

} // namespace vendara
