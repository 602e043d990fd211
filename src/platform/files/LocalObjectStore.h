#pragma once

#include <QString>

struct sqlite3;

namespace vendara {

// A small local store opened by name: one SQLite file "<name>.sqlite" in a folder. It keeps
// its own changes in one open transaction until save().
class LocalObjectStore {
public:
    struct Error {
        QString description;
        QString userInfo; // the details, as "{key: value, ...}"
    };

    LocalObjectStore(const QString &name, const QString &folder);
    ~LocalObjectStore();
    LocalObjectStore(const LocalObjectStore &) = delete;
    LocalObjectStore &operator=(const LocalObjectStore &) = delete;

    QString name() const { return m_name; }
    QString path() const { return m_path; }

    // Opens (creating when missing) and checks the file. False and `error` on failure.
    bool load(Error *error);
    bool isLoaded() const { return m_db != nullptr; }

    bool hasChanges() const { return m_changes > 0; }
    // Records an object (a key and a value) as a pending change.
    bool setObject(const QString &key, const QByteArray &value, Error *error);
    QByteArray object(const QString &key) const;
    // Commits the pending changes. False and `error` on failure.
    bool save(Error *error);

private:
    Error errorFor(const char *what, int code) const;
    bool exec(const char *sql, Error *error);

    QString m_name;
    QString m_path;
    sqlite3 *m_db = nullptr;
    int m_changes = 0;
};

} // namespace vendara
